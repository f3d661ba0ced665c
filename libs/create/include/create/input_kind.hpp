#pragma once
// What kind of input a file is, judged from its first bytes and its name.

#include <cstdint>
#include <span>
#include <string_view>

namespace quill::create {

enum class InputKind : std::uint8_t { Pdf = 0, Image = 1, Text = 2, Unknown = 255 };

// PDF when "%PDF-" occurs in the first 1024 bytes; image on a JPEG, PNG,
// TIFF, GIF, JPEG 2000 or BMP signature; text when the name ends in ".txt" or
// ".text" in any letter case; tested in that order.
InputKind detect_input_kind(std::string_view name, std::span<const std::uint8_t> bytes);

}  // namespace quill::create
