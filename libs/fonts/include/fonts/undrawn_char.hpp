// Characters the standard fonts cannot draw: the user message for one, and
// the private dictionary entry BFUndrawn that remembers it on an annotation
// or widget. The functions change nothing but the dictionary they are given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <cos/object.hpp>

namespace quill::fonts {

inline constexpr std::string_view undrawn_char_key = "BFUndrawn";

// "the standard fonts can't draw "{c}" (U+{code}) in {context}; only Western
// European characters can be written there for now". The character is shown
// escaped: \0 \t \r \n \" \' \\ as backslash forms; a printable character that
// does not extend a grapheme as itself; anything else as \u{hex}. Printable
// means any general category except Cc, Cf, Cs, Co, Cn, Zl, Zp and Zs (the
// space U+0020 excepted).
std::string unsupported_char_message(std::string_view context, char32_t c);

// The first character of the BFUndrawn text string; none when the key is
// absent, its value is not a string, or the string is empty.
std::optional<char32_t> undrawn_char(const cos::Dictionary& dict);

// Stores the character as a one-character text string (replacing the value
// in place when the key exists), or removes the entry for none.
void set_undrawn_char(cos::Dictionary& dict, std::optional<char32_t> c);

}  // namespace quill::fonts
