#include "render/hex_colour.hpp"

#include <fmt/format.h>

namespace quill::render {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one UTF-8 sequence at text[i]; invalid bytes come back one at a time
// as negative values so that they can be shown escaped.
long next_char(std::string_view text, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > text.size()) {
    ++i;
    return -static_cast<long>(b0) - 1;
  }
  long c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return -static_cast<long>(b0) - 1;
    }
    c = (c << 6) | (b & 0x3F);
  }
  i += len;
  return c;
}

}  // namespace

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const long c = next_char(text, i);
    if (c < 0) {
      out += fmt::format("\\x{:02x}", static_cast<unsigned>(-c - 1));
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == 0) {
      out += "\\0";
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      out += fmt::format("\\u{{{:x}}}", c);
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  out += '"';
  return out;
}

std::expected<Rgb, std::string> parse_hex_colour(std::string_view role, std::string_view value) {
  if (value.size() == 7 && value[0] == '#') {
    Rgb rgb{};
    bool ok = true;
    for (std::size_t k = 0; k < 3 && ok; ++k) {
      const int hi = hex_digit(value[1 + 2 * k]);
      const int lo = hex_digit(value[2 + 2 * k]);
      ok = hi >= 0 && lo >= 0;
      if (ok) rgb[k] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    if (ok) return rgb;
  }
  return std::unexpected(fmt::format("invalid {} colour {}; expected #rrggbb (six hex digits, e.g. #00ff00)", role,
                                     quoted_text(value)));
}

}  // namespace quill::render
