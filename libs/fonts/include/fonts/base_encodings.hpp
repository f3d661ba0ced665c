// The base encodings of simple fonts: code to Unicode scalar value, 0 where a
// code has no character. Constant data.
#pragma once

#include <array>

namespace quill::fonts {

using BaseEncodingTable = std::array<char32_t, 256>;

// StandardEncoding, each glyph name taken at its Adobe Glyph List value.
extern const BaseEncodingTable STANDARD_ENCODING;
// Code page 1252 without its control codes, with 0xA0 read as a space and
// 0xAD as a hyphen.
extern const BaseEncodingTable WIN_ANSI_ENCODING;
// Mac OS Roman with its symbols, 0xCA read as a space, 0xDB the euro sign
// and 0xF0 U+F8FF.
extern const BaseEncodingTable MAC_ROMAN_ENCODING;

}  // namespace quill::fonts
