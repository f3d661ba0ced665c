// Opened pictures and text files: the conversion must answer any bytes
// without crashing. The first byte picks the name the bytes come with.
#include <cstddef>
#include <cstdint>
#include <span>

#include "create/convert_to_pdf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* name = (data[0] & 1) ? "input.txt" : "input.png";
  (void)quill::create::convert_input_to_pdf(name, std::span<const std::uint8_t>(data + 1, size - 1));
  return 0;
}
