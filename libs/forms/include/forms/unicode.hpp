#pragma once
// The few Unicode properties the form library needs (from ICU).

#include <string>
#include <string_view>

namespace quill::forms::unicode {

bool is_white_space(char32_t c);
// Alphabetic, from U+00AA on (ASCII letters are tested by the callers).
bool is_alphabetic(char32_t c);
// Numeric (Nd, Nl, No).
bool is_numeric(char32_t c);
// The text without leading and trailing White_Space characters.
std::string_view trim(std::string_view text);
// Full lower-casing (one character may become several).
std::string to_lower(std::string_view text);
// Whether the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);
// Number of code points (a malformed byte counts as one).
std::size_t code_point_count(std::string_view text);

}  // namespace quill::forms::unicode
