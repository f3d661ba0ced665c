// One glyph captured from a page, in page display space (points, origin at the
// top-left corner of the displayed page, y downwards).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quill::render {

using Point2 = std::array<float, 2>;
// Corners 1 and 4 at the start of the text, 2 and 3 at its end; 1 and 2 on
// the descent side, 3 and 4 on the ascent side.
using Quad = std::array<Point2, 4>;
using Rect = std::array<float, 4>;  // x0, y0, x1, y1

struct TextGlyph {
  std::array<double, 2> direction{1.0, 0.0};  // unit vector of the writing direction
  std::uint64_t quadrant = 0;                 // quadrant_code(direction)
  std::string text;
  Rect bounds{};  // around `quad`, x0 <= x1, y0 <= y1
  Quad quad{};
  std::array<float, 2> direction_f32{1.0f, 0.0f};
};

// Sine of the angle up to which two writing directions count as the same,
// about 8.6 degrees: the single-precision 0.15 wherever it is compared in
// double precision (0.15000000596046448).
inline constexpr double direction_tolerance = static_cast<double>(0.15f);

// 0 running right, 1 down the page, 2 left, 3 up the page.
inline std::uint64_t quadrant_code(double dx, double dy) {
  const double ax = dx < 0 ? -dx : dx;
  const double ay = dy < 0 ? -dy : dy;
  if (ax >= ay) return dx >= 0 ? 0 : 2;
  return dy > 0 ? 1 : 3;
}

}  // namespace quill::render
