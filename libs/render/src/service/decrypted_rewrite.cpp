#include "service/decrypted_rewrite.hpp"

#include <algorithm>
#include <string_view>

#include <cos/document.hpp>
#include <cos/writer.hpp>

#include "render/limits.hpp"

namespace quill::render {

std::optional<cos::SharedBytes> decrypted_rewrite(const cos::SharedBytes& bytes, const std::string* password) {
  const auto span = bytes.bytes();
  constexpr std::string_view key = "/Encrypt";
  if (std::search(span.begin(), span.end(), key.begin(), key.end()) == span.end()) return std::nullopt;
  try {
    const cos::BufferPtr& buffer = bytes.buffer();
    cos::BufferPtr whole = buffer;
    if (!buffer || bytes.start() != 0 || bytes.end() != buffer->size()) {
      whole = std::make_shared<const cos::Buffer>(span.begin(), span.end());
    }
    auto document = cos::Document::load(whole, password != nullptr ? cos::SecuritySource::with_password(*password)
                                                                   : cos::SecuritySource::none());
    if (!document || !document->security[0]) return std::nullopt;
    document->remove_encryption();
    cos::SaveOptions options;
    options.use_object_streams = false;
    auto written = document->write_full(options);
    if (!written) return std::nullopt;
    return cos::SharedBytes(std::make_shared<const cos::Buffer>(std::move(*written)));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace quill::render
