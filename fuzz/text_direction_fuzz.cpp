// Opens arbitrary bytes as a PDF file and asks which way the text of its
// first pages runs: content, forms inside forms and page rotation read from
// a hostile file. Nothing may crash or hang.
#include <cstdint>
#include <memory>

#include "cos/document.hpp"
#include "cos/encryption.hpp"
#include "print/text_direction.hpp"

using namespace quill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_shared<const cos::Buffer>(data, data + size);
  auto doc = cos::Document::load(bytes, cos::SecuritySource::none());
  if (!doc) return 0;
  for (std::uint64_t page = 0; page < 4; ++page) (void)print::page_text_runs_upward(*doc, page);
  return 0;
}
