// Photos the user picks: the decoder must answer any bytes without crashing.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/decode_picture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)quill::engine::decode_picture(std::span<const std::uint8_t>(data, size));
  return 0;
}
