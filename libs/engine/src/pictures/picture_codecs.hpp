#pragma once
// The PNG and JPEG decoders of the picture intake, with its limits, and the
// steps after decoding: the EXIF orientation and the working-size shrink.

#include <cstdint>
#include <expected>
#include <span>

#include "engine/picture_intake.hpp"

namespace quill::engine::picture {

// The kind named by the leading bytes, from the codecs' signature table.
enum class Kind : std::uint8_t { Png, Jpeg, Other, Unknown };
Kind kind_of(std::span<const std::uint8_t> bytes);

// Both decoders refuse a side above 8192 pixels or 128 MiB of pixels with
// TooLarge, a zero side or more than 32 megapixels too; other failures are
// the codec's own text.
std::expected<Picture, PictureError> decode_png(std::span<const std::uint8_t> bytes);
// Also gives the EXIF orientation (1 to 8; 1 when none is declared).
std::expected<Picture, PictureError> decode_jpeg(std::span<const std::uint8_t> bytes, int& orientation);

// The orientation tag of an APP1 "Exif" segment's payload; 1 when absent.
int exif_orientation(std::span<const std::uint8_t> app1);
Picture apply_orientation(Picture picture, int orientation);

// The working size: at most 2^22 pixels and 4096 per side.
Picture shrink_to_working_size(Picture picture);
// The target box of the shrink, exactly: the largest sides within both bounds.
std::pair<std::uint32_t, std::uint32_t> working_box(std::uint32_t width, std::uint32_t height);

}  // namespace quill::engine::picture
