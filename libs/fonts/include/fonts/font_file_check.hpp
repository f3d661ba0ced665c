// Whether a TrueType/OpenType file can be embedded at all: one static font
// with usable outlines and metrics, embedding permissions that allow
// editable embedding, and a character map that fits one PDF font. Reads the
// bytes in place and keeps nothing; safe from any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace quill::fonts {

// Nothing when the font passes; else the refusal, e.g.
// "select a static instance of this variable font before embedding".
std::expected<void, std::string> check_font_file(std::span<const std::uint8_t> font_file);

}  // namespace quill::fonts
