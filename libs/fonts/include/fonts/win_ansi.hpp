// Unicode text to WinAnsiEncoding, the encoding the program writes with the
// standard fonts. Pure functions; text arguments are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quill::fonts {

// The WinAnsiEncoding code of one character; none when it has no code.
std::optional<std::uint8_t> win_ansi_byte(char32_t c);

// One byte per character: tab becomes a space, a character with a code
// becomes that code, everything else (line breaks included) becomes "?".
// Callers that must not lose characters check first_unencodable_char.
std::string win_ansi_text(std::string_view text);

// The first character other than tab, line feed and carriage return that has
// no WinAnsiEncoding code.
std::optional<char32_t> first_unencodable_char(std::string_view text);

}  // namespace quill::fonts
