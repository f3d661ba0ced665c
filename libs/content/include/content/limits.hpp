#pragma once
// Every bound the content library applies, in one place.
//
// Content is parsed without a size limit (callers bound the decoded size of
// what they parse). What is bounded is the work spent reading the same bytes
// again: a damaged or hostile stream full of unclosed "[" or "<<" would
// otherwise have every failed read run to the end of the data before the scan
// moves on by one byte, which is quadratic in the data's size.

#include <cstddef>

namespace quill::content::limits {

// Bytes that failed reads may re-read before a failed read skips everything
// it read instead of one byte: reread_factor x the data's size, plus
// reread_allowance.
inline constexpr std::size_t reread_factor = 2;
inline constexpr std::size_t reread_allowance = std::size_t{1} << 16;  // 64 KiB

}  // namespace quill::content::limits
