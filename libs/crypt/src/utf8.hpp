#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quill::crypt::detail {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Decodes UTF-8; each maximal ill-formed subsequence becomes one U+FFFD.
std::u32string decode_utf8_lossy(std::string_view bytes);

// The bytes as UTF-8 text, ill-formed parts replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace quill::crypt::detail
