#include "redact/page_content.hpp"

namespace quill::redact {

std::expected<PageContent, RedactError> page_content_streams(const cos::Document& document,
                                                             const cos::Dictionary& page, std::uint64_t page_index) {
  PageContent content;
  const cos::Object* entry = page.get("Contents");
  if (entry == nullptr) return content;
  const cos::ObjectPtr resolved = document.resolve(*entry);
  if (const cos::Array* items = resolved->as_array())
    content.streams = *items;
  else
    content.streams.push_back(*entry);
  content.pieces.reserve(content.streams.size());
  for (const cos::Object& item : content.streams) {
    const cos::ObjectPtr object = document.resolve(item);
    if (object->is_null()) {
      content.pieces.emplace_back();
      continue;
    }
    const cos::Stream* stream = object->as_stream();
    if (stream == nullptr) return std::unexpected(RedactError::unreadable_content(page_index));
    auto decoded = stream->decode_strict();
    if (!decoded) return std::unexpected(RedactError::unreadable_content(page_index));
    content.pieces.emplace_back(decoded->begin(), decoded->end());
  }
  return content;
}

std::vector<cos::Object> page_annotations(const cos::Document& document, const cos::Dictionary& page) {
  const cos::Object* entry = page.get("Annots");
  if (entry == nullptr) return {};
  const cos::ObjectPtr resolved = document.resolve(*entry);
  if (const cos::Array* items = resolved->as_array()) return *items;
  return {};
}

}  // namespace quill::redact
