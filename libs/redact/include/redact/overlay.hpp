#pragma once
// The overlay that applying redaction marks leaves on a page: each filled
// mark's areas painted in its fill colour, with its overlay text written
// inside in a standard font (BFHelv, BFTimes or BFCour). Every byte is
// counted against one budget shared by all pages of an apply, checked before
// it is produced. Pure functions.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "redact/marks.hpp"
#include "redact/redact_error.hpp"

namespace quill::redact {

// The byte budget of the overlays of one apply.
inline constexpr std::uint64_t overlay_budget = 8'388'608;  // 8 MiB

struct OverlayContent {
  std::size_t page = 0;
  std::string bytes;  // empty when no mark of the page has a fill
};

// The overlay content of one page's marks; the only error is
// AppearanceTooLarge (budget exhausted or a value that is not finite).
std::expected<OverlayContent, RedactError> build_overlay_content(std::size_t page,
                                                                 std::span<const RedactionMark> marks,
                                                                 std::uint64_t& budget);

// Three decimals, then trailing zeros and the point removed: 1.5, 2, 0.
std::string format_number(double value);

}  // namespace quill::redact
