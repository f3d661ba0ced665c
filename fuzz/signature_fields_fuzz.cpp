// Opens arbitrary bytes as a PDF file and lists its signature fields, the
// walk that decides whether a document may be rewritten. Any outcome but a
// crash, a hang or a sanitizer report is fine.
#include <cstdint>
#include <memory>

#include "cos/document.hpp"
#include "cos/encryption.hpp"
#include "sign/signature_fields.hpp"

using namespace quill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_shared<const cos::Buffer>(data, data + size);
  auto doc = cos::Document::load(bytes, cos::SecuritySource::none());
  if (!doc) return 0;
  auto fields = sign::signature_fields(*doc);
  (void)sign::has_signed_field(fields);
  return 0;
}
