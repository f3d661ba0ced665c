#pragma once
// Numerals of page labels in the Roman (/R, /r) and letter (/A, /a) styles.
// Both give lower-case text; callers upper-case it for /R and /A.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quill::cos::page_labels {

// No numeral is ever longer than this, whatever the caller allows.
inline constexpr std::size_t max_numeral_len = 1024;

// The Roman numeral of number, built greedily (4000 is "mmmm"; 0 is empty).
// Absent when it would exceed min(max_len, max_numeral_len) bytes: a numeral
// is never truncated. The length is checked before the text is built.
std::optional<std::string> roman_numeral(std::uint64_t number, std::size_t max_len);

// The letter numeral of n: for k = n - 1 (0 when n is 0), the letter k mod 26
// repeated k / 26 + 1 times (1 is "a", 27 "aa", 53 "aaa"). Absent when that
// is longer than min(max_len, max_numeral_len) bytes.
std::optional<std::string> letters(std::uint64_t n, std::size_t max_len);

}  // namespace quill::cos::page_labels
