#pragma once
// Page fractions onto the rectangle where the page is shown turned.

#include <array>
#include <optional>

namespace quill::ui::geometry {

using Rect = std::array<float, 4>;  // x0, y0, x1, y1; y downwards

// The fraction rectangle (0 to 1 of the unturned page) mapped onto `shown`
// for a clockwise turn of 0, 90, 180 or 270 degrees (others count as 0);
// `fallback` when there are no fractions.
Rect rotated_fraction_rect(const std::optional<Rect>& fractions, const Rect& shown, int rotation, const Rect& fallback);

}  // namespace quill::ui::geometry
