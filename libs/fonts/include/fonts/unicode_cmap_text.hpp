// Text for East Asian fonts that use a predefined Unicode CMap
// (UniJIS-UCS2-H and its kin) without a font program: the code form the CMap
// expects, the codes of a text, an estimate of its width; and the test for
// text whose shaping depends on context or direction. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quill::fonts {

enum class UnicodeCmapEncoding : std::uint8_t {
  Ucs2 = 0,   // two bytes big-endian; above U+FFFF written as "?"
  Utf16 = 1,  // UTF-16 big-endian, surrogate pairs above U+FFFF
  Utf8 = 2,
  Utf32 = 3,  // four bytes big-endian
};

// The code form a predefined horizontal Unicode CMap name implies
// ("UniJIS-UCS2-H" gives Ucs2); none for vertical, non-Unicode or
// non-UTF-8 names.
std::optional<UnicodeCmapEncoding> unicode_cmap_encoding(std::string_view cmap_name);

// The text's characters in that code form, a tab written as a space; no
// byte-order mark.
std::string unicode_cmap_text(UnicodeCmapEncoding encoding, std::string_view text);

// Half the font size for half-width forms, the whole size for wide
// characters, else the character's Helvetica width.
double east_asian_text_width(std::string_view text, double font_size);

// True when the text holds combining diacritics, a right-to-left or complex
// script up to U+0FFF, Khmer, joiners and direction marks, or bidirectional
// embeddings, overrides or isolates.
bool is_contextual_text(std::string_view text);

}  // namespace quill::fonts
