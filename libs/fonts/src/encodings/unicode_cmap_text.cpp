#include "fonts/unicode_cmap_text.hpp"

#include "fonts/text_width.hpp"
#include "utf8.hpp"

namespace quill::fonts {
namespace {

// Strict UTF-8: no overlong forms, surrogates or values above U+10FFFF.
bool valid_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t c = utf8::next(text, pos);
    if (c == utf8::replacement && text.substr(at, 3) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
  out.push_back(static_cast<char>(v & 0xFF));
}

bool in(char32_t c, char32_t low, char32_t high) { return c >= low && c <= high; }

bool half_width(char32_t c) { return in(c, 0xFF61, 0xFFDC) || in(c, 0xFFE8, 0xFFEE); }

bool wide(char32_t c) {
  return in(c, 0x1100, 0x115F) || in(c, 0x2E80, 0x303E) || in(c, 0x3041, 0x33FF) || in(c, 0x3400, 0x4DBF) ||
         in(c, 0x4E00, 0x9FFF) || in(c, 0xA000, 0xA4CF) || in(c, 0xAC00, 0xD7A3) || in(c, 0xF900, 0xFAFF) ||
         in(c, 0xFE30, 0xFE4F) || in(c, 0xFF00, 0xFF60) || in(c, 0xFFE0, 0xFFE6) || in(c, 0x20000, 0x3FFFD);
}

}  // namespace

std::optional<UnicodeCmapEncoding> unicode_cmap_encoding(std::string_view cmap_name) {
  if (!valid_utf8(cmap_name) || cmap_name.size() < 3 || !cmap_name.starts_with("Uni") || !cmap_name.ends_with("-H")) {
    return std::nullopt;
  }
  std::size_t start = 0;
  while (start <= cmap_name.size()) {
    std::size_t dash = cmap_name.find('-', start);
    if (dash == std::string_view::npos) dash = cmap_name.size();
    const std::string_view part = cmap_name.substr(start, dash - start);
    if (part == "UCS2") return UnicodeCmapEncoding::Ucs2;
    if (part == "UTF16") return UnicodeCmapEncoding::Utf16;
    if (part == "UTF8") return UnicodeCmapEncoding::Utf8;
    if (part == "UTF32") return UnicodeCmapEncoding::Utf32;
    start = dash + 1;
  }
  return std::nullopt;
}

std::string unicode_cmap_text(UnicodeCmapEncoding encoding, std::string_view text) {
  std::string out;
  utf8::for_each_char(text, [&](char32_t c) {
    if (c == U'\t') c = U' ';
    switch (encoding) {
      case UnicodeCmapEncoding::Ucs2:
        put16(out, c > 0xFFFF ? U'?' : c);
        break;
      case UnicodeCmapEncoding::Utf16:
        if (c > 0xFFFF) {
          put16(out, 0xD800 + ((c - 0x10000) >> 10));
          put16(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
          put16(out, c);
        }
        break;
      case UnicodeCmapEncoding::Utf8:
        utf8::append(out, c);
        break;
      case UnicodeCmapEncoding::Utf32:
        put16(out, c >> 16);
        put16(out, c & 0xFFFF);
        break;
    }
  });
  return out;
}

double east_asian_text_width(std::string_view text, double font_size) {
  double width = 0;
  utf8::for_each_char(text, [&](char32_t c) {
    if (half_width(c)) width += font_size / 2;
    else if (wide(c)) width += font_size;
    else width += helvetica_text_width(utf8::encode(c), font_size);
  });
  return width;
}

bool is_contextual_text(std::string_view text) {
  bool found = false;
  utf8::for_each_char(text, [&](char32_t c) {
    found = found || in(c, 0x0300, 0x036F) || in(c, 0x0590, 0x0FFF) || in(c, 0x1780, 0x17FF) ||
            in(c, 0x200C, 0x200F) || in(c, 0x202A, 0x202E) || in(c, 0x2066, 0x2069);
  });
  return found;
}

}  // namespace quill::fonts
