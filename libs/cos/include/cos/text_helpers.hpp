// Small UTF-8 text helpers shared by the libraries that edit text without a
// parser (metadata packets, document text): Unicode White_Space, trimming,
// searching and replacing one character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cos/utf8.hpp"

namespace quill::rt {

// The Unicode White_Space property, listed explicitly (no ICU).
inline bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The byte length of the text once trailing White_Space is removed.
inline std::size_t trim_end_len(std::string_view text) {
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    if (!is_white_space(cos::utf8::next(text, pos))) end = pos;
  }
  return end;
}

// The text without leading and trailing White_Space.
inline std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t pos = begin;
    if (!is_white_space(cos::utf8::next(text, pos))) break;
    begin = pos;
  }
  text.remove_prefix(begin);
  return text.substr(0, trim_end_len(text));
}

// Equal when only the case of ASCII letters differs.
inline bool equals_ascii_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The byte offset of the first occurrence of the character, as UTF-8.
inline std::optional<std::size_t> find_char(std::string_view text, char32_t c) {
  const std::string encoded = cos::utf8::encode(c);
  const std::size_t at = text.find(encoded);
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

// Every occurrence of the character replaced by the replacement text; an
// empty replacement removes it. Other bytes are copied unchanged.
inline std::string replace_char(std::string_view text, char32_t c, std::string_view replacement) {
  const std::string encoded = cos::utf8::encode(c);
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0;;) {
    const std::size_t at = text.find(encoded, pos);
    if (at == std::string_view::npos) {
      out.append(text.substr(pos));
      return out;
    }
    out.append(text.substr(pos, at - pos));
    out.append(replacement);
    pos = at + encoded.size();
  }
}

}  // namespace quill::rt
