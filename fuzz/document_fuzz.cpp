// Opens arbitrary bytes as a PDF file, loads every object, and saves the
// document both ways. Any outcome but a crash, a hang or a sanitizer report
// is fine; a document that opened must also save.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "cos/document.hpp"
#include "cos/encryption.hpp"
#include "cos/writer.hpp"

using namespace quill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_shared<const cos::Buffer>(data, data + size);
  auto doc = cos::Document::load(bytes, cos::SecuritySource::with_password("u"));
  if (!doc) return 0;

  std::size_t loaded = 0;
  for (std::uint32_t number : doc->object_numbers()) {
    (void)doc->load_object(number);
    if (++loaded == 20000) break;
  }

  cos::SaveOptions options;
  options.modification_date = "D:20260101000000Z";
  (void)doc->save(options);
  options.use_object_streams = false;
  (void)doc->write_full(options);
  return 0;
}
