#pragma once
// Photos the user picks (for the camera and signature capture) decoded to
// 8-bit RGBA. The type is sniffed from the first bytes, never from the name.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "engine/error.hpp"

namespace quill::engine {

inline constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;

struct DecodedPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width × height × 4, rows top to bottom
};

// PNG or JPEG through the picture intake's decoders and their limits; larger
// input, larger pictures and other types are refused.
std::expected<DecodedPicture, CaptureError> decode_picture(std::span<const std::uint8_t> bytes);

}  // namespace quill::engine
