// Reads arbitrary bytes as a picture a user brings in (PNG or JPEG with its
// EXIF orientation) and as a photo, and counts the words of them as text.
// Any outcome but a crash, a hang or a sanitizer report is fine.
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/picture_intake.hpp"
#include "engine/text_statistics.hpp"

using namespace quill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  (void)engine::read_picture(bytes);
  (void)engine::load_photo(bytes);
  (void)engine::text_statistics(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
