// Trimming characters from both ends of UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace quill::render {

// The code point that starts at `at` and its length; a broken sequence reads
// as one byte standing for U+FFFD.
inline char32_t utf8_at(std::string_view text, std::size_t at, std::size_t* length) {
  const auto c = static_cast<unsigned char>(text[at]);
  std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (at + n > text.size() || c >= 0xF8 || (c >= 0x80 && c < 0xC0)) {
    *length = 1;
    return c < 0x80 ? c : 0xFFFD;
  }
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  *length = n;
  return cp;
}

// `text` without the characters for which `drop` holds at either end.
template <class Predicate>
std::string trim_text(std::string_view text, Predicate drop) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t length = 0;
    if (!drop(utf8_at(text, start, &length))) break;
    start += length;
  }
  std::size_t end = text.size();
  while (end > start) {
    std::size_t begin = end - 1;
    while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80 && end - begin < 4) --begin;
    std::size_t length = 0;
    const char32_t c = utf8_at(text, begin, &length);
    if (begin + length != end || !drop(c)) break;  // a broken tail is never dropped
    end = begin;
  }
  return std::string(text.substr(start, end - start));
}

}  // namespace quill::render
