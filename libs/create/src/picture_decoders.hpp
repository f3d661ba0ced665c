// Decoders for the picture kinds whose data can't go into a PDF as it is:
// TIFF, GIF and JPEG 2000, each to 8-bit RGB laid on white. Every decoder
// checks the picture's size against the limits before it allocates pixels.
// Pure; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "create/convert_to_pdf.hpp"

namespace quill::create {

struct RgbPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;  // rows top to bottom, three bytes a pixel
};

bool picture_size_allowed(std::uint64_t width, std::uint64_t height);

// The first image of the file.
std::expected<RgbPicture, Error> decode_tiff(std::span<const std::uint8_t> bytes);
// The first frame on the logical screen; transparent pixels are white.
std::expected<RgbPicture, Error> decode_gif(std::span<const std::uint8_t> bytes);
// A JP2 file or a bare code stream; grey or the first three components.
std::expected<RgbPicture, Error> decode_jpeg2000(std::span<const std::uint8_t> bytes);

}  // namespace quill::create
