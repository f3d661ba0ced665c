#pragma once
// Every bound of the redaction library, in one place.

#include <cstdint>

namespace quill::redact::limits {

// Decoded size of one content stream or form XObject.
inline constexpr std::uint64_t decode_limit = 1073741824;  // 1 GiB
// Operations in one resource scan (content plus the forms appended to it),
// and form XObjects visited by one scan.
inline constexpr std::uint64_t scan_operations = 2'000'000;
inline constexpr std::uint64_t scan_forms = 2'000'000;
// Form XObjects nested inside one another that a walk follows: content at
// depth 0 .. 11 may enter a form; a form painted from depth 12 is not read.
inline constexpr std::uint64_t form_depth = 12;
// Operations of nested forms walked for one page; forms met beyond it are
// treated as unreadable (removed when they may touch a mark).
inline constexpr std::uint64_t nested_operations = 2'000'000;
// A form painted from a depth above this is not followed by the in-use test.
inline constexpr std::uint64_t in_use_depth = 11;
// Optional-content visibility expressions.
inline constexpr std::uint64_t expression_depth = 64;  // deeper nodes are not evaluated
inline constexpr std::uint64_t expression_nodes = 4096;
inline constexpr std::uint64_t expression_operands = 4096;
// Image pixels rewritten under marks.
inline constexpr std::uint64_t image_pixels = 67'108'864;
// Pixels examined for blanking per page, all images together.
inline constexpr std::uint64_t page_image_pixels = 4 * image_pixels;
// Bytes compared per marked-content comparison.
inline constexpr std::uint64_t comparison_bytes = 268'435'456;  // 256 MiB

// Geometry tolerances, in points.
inline constexpr double inside_tolerance = 0.01;   // "inside a mark"
inline constexpr double degenerate_size = 0.01;    // boxes below this are judged by a point
inline constexpr double clip_margin = 10;          // the grown box of a clip outside marks
inline constexpr double singular_determinant = 1e-12;

}  // namespace quill::redact::limits
