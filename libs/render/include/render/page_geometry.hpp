// One page of an inspected document as displayed, and the conversions
// between page display space (points, origin at the top-left of the page as
// displayed, y downwards, after /Rotate and /UserUnit) and PDF user space.
// Plain value; the conversions are pure.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace quill::render {

struct PageGeometry {
  std::string label;            // the physical page number, or its page label
  std::array<float, 4> box{};   // visible box in PDF user space: x0, y0, x1, y1, x0 <= x1, y0 <= y1
  float view_width = 0;         // displayed size in points
  float view_height = 0;
  std::uint16_t rotation = 0;   // 0, 90, 180 or 270, clockwise

  // The highlight quadrilateral of a display-space rectangle (x0, y0, x1,
  // y1): the display corners top-left, top-right, bottom-left and
  // bottom-right, in PDF user space.
  std::array<std::array<double, 2>, 4> quad_points(const std::array<double, 4>& rect) const;

  // A display position in PDF user space. A coordinate counts only when
  // given and finite, and each output is present exactly when the input it
  // comes from is (x from y and y from x on quarter-turned pages).
  std::pair<std::optional<double>, std::optional<double>> view_to_pdf(std::optional<double> x,
                                                                      std::optional<double> y) const;

  // A PDF position as fractions (across, down) of the displayed page, each
  // limited to 0..1, turned by `extra_rotation` degrees more than the page.
  std::pair<std::optional<double>, std::optional<double>> pdf_to_view_fraction(std::optional<double> x,
                                                                               std::optional<double> y,
                                                                               int extra_rotation) const;
};

// A page's geometry from the boxes its parser gives (each x0, y0, x1, y1),
// its user unit and rotation in degrees: the visible box is their overlap
// (NaN ignored); a side of at most 2^-12 pt makes the page A4; each side is
// at least one point after the user unit; a size that is not finite or
// below 1 makes the page US Letter. The label is the page number `index` + 1.
PageGeometry inspected_page_geometry(const std::array<float, 4>& media, const std::array<float, 4>& crop,
                                     float user_unit, std::uint16_t rotation, std::uint64_t index);

}  // namespace quill::render
