#include "fonts/win_ansi.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "utf8.hpp"

namespace quill::fonts {
namespace {

// The characters WinAnsiEncoding places in 0x80-0x9F, sorted by character.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 27> high_codes = {{
    {0x0152, 0x8C}, {0x0153, 0x9C}, {0x0160, 0x8A}, {0x0161, 0x9A}, {0x0178, 0x9F},
    {0x017D, 0x8E}, {0x017E, 0x9E}, {0x0192, 0x83}, {0x02C6, 0x88}, {0x02DC, 0x98},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201A, 0x82},
    {0x201C, 0x93}, {0x201D, 0x94}, {0x201E, 0x84}, {0x2020, 0x86}, {0x2021, 0x87},
    {0x2022, 0x95}, {0x2026, 0x85}, {0x2030, 0x89}, {0x2039, 0x8B}, {0x203A, 0x9B},
    {0x20AC, 0x80}, {0x2122, 0x99},
}};

}  // namespace

std::optional<std::uint8_t> win_ansi_byte(char32_t c) {
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  if (c < 0x100) return std::nullopt;
  auto it = std::lower_bound(high_codes.begin(), high_codes.end(), c,
                             [](const auto& entry, char32_t value) { return entry.first < value; });
  if (it != high_codes.end() && it->first == c) return it->second;
  return std::nullopt;
}

std::string win_ansi_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  utf8::for_each_char(text, [&](char32_t c) {
    if (c == U'\t') {
      out.push_back(' ');
    } else if (auto code = win_ansi_byte(c)) {
      out.push_back(static_cast<char>(*code));
    } else {
      out.push_back('?');
    }
  });
  return out;
}

std::optional<char32_t> first_unencodable_char(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = utf8::next(text, pos);
    if (c == U'\t' || c == U'\n' || c == U'\r') continue;
    if (!win_ansi_byte(c)) return c;
  }
  return std::nullopt;
}

}  // namespace quill::fonts
