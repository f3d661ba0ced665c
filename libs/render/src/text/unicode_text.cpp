#include "text/unicode_text.hpp"

#include <unicode/uchar.h>

#include "cos/utf8.hpp"

namespace quill::render::unicode {

char32_t next_code_point(std::string_view text, std::size_t& pos) { return cos::utf8::next(text, pos); }

void append_utf8(std::string& out, char32_t c) { cos::utf8::append(out, c); }

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

bool is_alphabetic(char32_t c) {
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return u_isUAlphabetic(static_cast<UChar32>(c)) != 0;
}

bool is_numeric(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

char32_t to_lower(char32_t c) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); }

std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t pos = start;
    if (!is_white_space(next_code_point(text, pos))) break;
    start = pos;
  }
  std::size_t end = start;
  std::size_t pos = start;
  while (pos < text.size()) {
    const char32_t c = next_code_point(text, pos);
    if (!is_white_space(c)) end = pos;
  }
  return text.substr(start, end - start);
}

std::optional<std::string_view> ligature_letters(std::string_view text) {
  // U+FB00 to U+FB06 are EF AC 80 to EF AC 86 in UTF-8.
  if (text.size() != 3 || static_cast<unsigned char>(text[0]) != 0xEF || static_cast<unsigned char>(text[1]) != 0xAC) {
    return std::nullopt;
  }
  static constexpr std::string_view letters[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
  const unsigned last = static_cast<unsigned char>(text[2]);
  if (last < 0x80 || last > 0x86) return std::nullopt;
  return letters[last - 0x80];
}

}  // namespace quill::render::unicode
