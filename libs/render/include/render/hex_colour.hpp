// "#rrggbb" colours, as the custom reading mode takes them.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quill::render {

// Red, green, blue.
using Rgb = std::array<std::uint8_t, 3>;

// Exactly "#" and six hexadecimal digits of either case, read pairwise. Any
// other value gives "invalid {role} colour {value}; expected #rrggbb (six hex
// digits, e.g. #00ff00)", the value quoted with its quotes, backslashes and
// control characters escaped.
std::expected<Rgb, std::string> parse_hex_colour(std::string_view role, std::string_view value);

// A text in double quotes with quotes, backslashes and control characters
// escaped, as error messages show values the user typed.
std::string quoted_text(std::string_view text);

}  // namespace quill::render
