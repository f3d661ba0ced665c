// UTF-8 reading and writing for every library that handles text: one
// decoder, so malformed input reads the same way everywhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quill::cos::utf8 {

inline constexpr char32_t replacement = 0xFFFD;

inline bool is_scalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Reads the character at `pos` and advances past it. A malformed sequence
// reads as U+FFFD and consumes one byte, so every input makes progress.
inline char32_t next(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t len = 0;
  char32_t c = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return replacement;
  }
  if (text.size() - pos < len) {
    ++pos;
    return replacement;
  }
  for (std::size_t i = 1; i < len; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return replacement;
    }
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || !is_scalar(c)) {
    ++pos;
    return replacement;
  }
  pos += len;
  return c;
}

// Calls f(character) for each character of the text.
template <typename F>
void for_each_char(std::string_view text, F&& f) {
  std::size_t pos = 0;
  while (pos < text.size()) f(next(text, pos));
}

// Appends a character; a value that is no Unicode scalar is written as U+FFFD.
inline void append(std::string& out, char32_t c) {
  if (!is_scalar(c)) c = replacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The bytes as text: each malformed sequence becomes U+FFFD.
inline std::string lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) append(out, next(bytes, pos));
  return out;
}

inline std::string encode(char32_t c) {
  std::string out;
  append(out, c);
  return out;
}

// The only character of the text, or none when it holds zero or several.
inline bool single_char(std::string_view text, char32_t& out) {
  if (text.empty()) return false;
  std::size_t pos = 0;
  out = next(text, pos);
  return pos == text.size();
}

}  // namespace quill::cos::utf8
