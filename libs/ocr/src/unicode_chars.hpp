// UTF-8 decoding and the Unicode properties the library looks at.
#pragma once

#include <string_view>

namespace quill::ocr {

// Calls f for each character of the text; a malformed sequence gives U+FFFD
// for its first byte.
template <class F>
void for_each_char(std::string_view text, F&& f) {
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  while (i < text.size()) {
    const unsigned char lead = byte(i);
    char32_t c = 0xFFFD;
    std::size_t len = 1;
    std::size_t need = 0;
    char32_t min = 0;
    if (lead < 0x80) {
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1, c = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2, c = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3, c = lead & 0x07, min = 0x10000;
    }
    if (need > 0) {
      bool ok = i + need < text.size();
      if (ok) {
        for (std::size_t k = 1; k <= need; ++k) {
          if ((byte(i + k) & 0xC0) != 0x80) {
            ok = false;
            break;
          }
          c = (c << 6) | (byte(i + k) & 0x3F);
        }
      }
      if (ok && c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
        len = need + 1;
      } else {
        c = 0xFFFD;
      }
    }
    f(c);
    i += len;
  }
}

bool is_white_space(char32_t c);
bool is_alphabetic(char32_t c);
bool is_numeric(char32_t c);
bool is_uppercase(char32_t c);

}  // namespace quill::ocr
