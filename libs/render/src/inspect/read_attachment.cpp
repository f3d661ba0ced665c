#include <fmt/format.h>

#include <cos/limits.hpp>

#include "inspect/mupdf_object_source.hpp"
#include "render/attachments.hpp"
#include "render/crash_message.hpp"
#include "render/inspection_values.hpp"
#include "render/limits.hpp"

namespace quill::render {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Failure = std::unexpected<std::string>;

// The file specification that the locator names.
std::expected<const cos::Object*, std::string> find_file_specification(const InspectContext& context,
                                                                       const AttachmentLocator& locator) {
  const ObjectSource& source = context.source;
  if (const auto* annotation = std::get_if<AttachmentLocator::Annotation>(&locator.value)) {
    if (annotation->page >= context.page_ids.size()) return Failure("page not found");
    auto page = source.get_dictionary(context.page_ids[annotation->page]);
    if (!page) return Failure(page.error().message());
    const cos::Object* annots = (*page)->get("Annots");
    if (annots == nullptr) return Failure(SourceError::missing_key("Annots").message());
    auto reached = source.dereference(*annots);
    if (!reached) return Failure(reached.error().message());
    const cos::Array* array = reached->object->as_array();
    if (array == nullptr) return Failure(SourceError::object_type("Array", *reached->object).message());
    if (annotation->index >= array->size()) return Failure("annotation not found");
    const cos::Dictionary* dict = resolve_dictionary(source, (*array)[annotation->index]);
    const cos::Object* fs = dict != nullptr ? dict->get("FS") : nullptr;
    if (fs == nullptr) return Failure("annotation has no file");
    return fs;
  }

  const auto& named = std::get<AttachmentLocator::Named>(locator.value);
  auto catalog = source.catalog();
  const cos::Dictionary* names = catalog ? entry_dictionary(source, **catalog, "Names") : nullptr;
  if (names == nullptr) return Failure("no /Names");
  const cos::Dictionary* files = entry_dictionary(source, *names, "EmbeddedFiles");
  if (files == nullptr) return Failure("no /EmbeddedFiles");
  std::unordered_set<const cos::Dictionary*> visited;
  for (const auto& [key, value] : collect_name_tree(context, *files, visited, 0)) {
    if (key == named.name) return value;
  }
  return Failure("attachment not found");
}

std::expected<Bytes, std::string> read_embedded_file(const InspectContext& context,
                                                     const cos::Object& file_specification) {
  const ObjectSource& source = context.source;
  const cos::Dictionary* spec = resolve_dictionary(source, file_specification);
  if (spec == nullptr) return Failure("bad file specification");
  const cos::Dictionary* ef = entry_dictionary(source, *spec, "EF");
  if (ef == nullptr) return Failure("the file is not embedded (external reference)");
  const cos::Object* entry = embedded_stream_entry(*ef);
  if (entry == nullptr) return Failure("no embedded stream");
  const cos::Object& value = resolve_or_self(source, *entry);
  const cos::Stream* stream = value.as_stream();
  if (stream == nullptr) return Failure(SourceError::object_type("Stream", value).message());
  if (stream->dict.contains_key("Filter")) {
    auto decoded = stream->decode_strict();  // at most attachment_decode_limit bytes
    if (!decoded) return Failure(decoded.error().message());
    return std::move(*decoded);
  }
  const auto data = stream->data.bytes();
  return Bytes(data.begin(), data.end());
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> read_attachment(const cos::SharedBytes& bytes,
                                                                      const std::optional<std::string>& password,
                                                                      const AttachmentLocator& locator) {
  static_assert(attachment_decode_limit == cos::limits::decode_limit);
  try {
    auto source = MupdfObjectSource::load(bytes, password);
    if (!source) return Failure(source.error());
    InspectContext context(**source);
    auto spec = find_file_specification(context, locator);
    if (!spec) return Failure(spec.error());
    return read_embedded_file(context, **spec);
  } catch (...) {
    return Failure(fmt::format("reading the attachment crashed: {}", crash_message(std::current_exception())));
  }
}

}  // namespace quill::render
