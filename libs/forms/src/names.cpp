#include "forms/names.hpp"

#include "forms/unicode.hpp"

namespace quill::forms {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string escape_name(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  if (unicode::is_valid_utf8(bytes)) {
    for (char c : bytes) {
      if (c == '#')
        out += "#23";
      else
        out += c;
    }
    return out;
  }
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= '!' && b <= '~' && b != '#') {
      out += c;
    } else {
      out += '#';
      out += hex_digits[b >> 4];
      out += hex_digits[b & 0xF];
    }
  }
  return out;
}

std::string unescape_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '#' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace quill::forms
