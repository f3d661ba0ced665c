// Loads arbitrary bytes as a PDF, reads its redaction marks and applies
// them to a copy; then clears the marks of another copy. Any outcome but a
// crash, a hang or a sanitizer report is fine.
#include <cstdint>
#include <memory>

#include "cos/document.hpp"
#include "cos/writer.hpp"
#include "redact/apply.hpp"
#include "redact/marks.hpp"

using namespace quill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto buffer = std::make_shared<const cos::Buffer>(data, data + size);
  auto doc = cos::Document::load(buffer, cos::SecuritySource::none());
  if (!doc) return 0;
  (void)redact::read_marks(*doc);
  (void)redact::annotation_ids(*doc);
  cos::Document applied = doc->clone();
  if (redact::apply_redactions(applied)) (void)applied.write_full({});
  cos::Document cleared = doc->clone();
  (void)redact::clear_marks(cleared, std::nullopt);
  return 0;
}
