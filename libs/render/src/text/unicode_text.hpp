// Unicode character data and UTF-8 walking for the page text code: the
// properties the text layout and search ask about, and the script ranges by
// which they tell writing systems apart.
#pragma once

#include <cstddef>
#include <string>
#include <optional>
#include <string_view>

namespace quill::render::unicode {

// The next code point of `text` at byte `pos`, advancing `pos`. A malformed
// sequence gives U+FFFD and advances by one byte, so every walk ends.
char32_t next_code_point(std::string_view text, std::size_t& pos);

void append_utf8(std::string& out, char32_t c);

// Unicode properties (ICU's data).
bool is_white_space(char32_t c);  // White_Space
bool is_alphabetic(char32_t c);   // Alphabetic
bool is_numeric(char32_t c);      // general category N (Nd, Nl, No)
// The simple lowercase mapping; the character itself when it has none.
char32_t to_lower(char32_t c);

// At least U+0020 and outside U+007F-U+009F.
inline bool is_printable(char32_t c) { return c >= 0x20 && !(c >= 0x7F && c <= 0x9F); }

// Hebrew, Arabic, Syriac, Thaana, NKo and the other right-to-left blocks.
inline bool is_right_to_left(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// Combining marks and the Indic, Thai, Lao, Myanmar and Khmer blocks, whose
// glyph gaps say nothing about word breaks.
inline bool is_complex_script(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0900 && c <= 0x0DFF) || (c >= 0x0E00 && c <= 0x0EFF) ||
         (c >= 0x1000 && c <= 0x109F) || (c >= 0x1780 && c <= 0x17FF);
}

// Hangul, CJK and full-width forms.
inline bool is_ideographic(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3134F);
}

// True when some code point of `text` satisfies `test`.
template <class Test>
bool any_code_point(std::string_view text, Test&& test) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (test(next_code_point(text, pos))) return true;
  }
  return false;
}

inline bool has_printable(std::string_view text) { return any_code_point(text, is_printable); }
inline bool has_right_to_left(std::string_view text) { return any_code_point(text, is_right_to_left); }

// `text` without White_Space at either end.
std::string_view trim_white_space(std::string_view text);

// The letters of a Latin presentation-form ligature (U+FB00 to U+FB06) when
// `text` is exactly one of them ("\uFB01" gives "fi"); none otherwise.
std::optional<std::string_view> ligature_letters(std::string_view text);

}  // namespace quill::render::unicode
