#pragma once
// The geometry every widget appearance shares: the rotation from /MK /R, the
// appearance box with its /BBox and /Matrix, the number format of content
// streams, and the row layout of list boxes. Pure readers of the document.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <cos/document.hpp>

#include "forms/default_appearance.hpp"

namespace quill::forms {

// The row layout of a list box.
struct ListBoxMetrics {
  std::uint64_t top_index = 0;  // first option shown (/TI)
  double margin = 0;            // border inset + 2: above the first row and left of the text
  double line_height = 0;       // 1.15 x font_size
  double font_size = 0;         // the DA size, 12 for automatic
};
using ListLayout = ListBoxMetrics;

// One appearance's box and, for rotated widgets, the matrix that maps the box
// onto the widget rectangle.
struct FormGeometry {
  std::optional<std::array<double, 6>> matrix;
  double width = 1;
  double height = 1;
};

// /MK /R as 0, 90, 180 or 270; 0 for anything else.
unsigned widget_rotation(const cos::Document& document, const cos::Dictionary& widget);
// The box of a rectangle (x0, y0, x1, y1) turned by the rotation; each side
// at least 1.
FormGeometry appearance_geometry(const std::array<double, 4>& rect, unsigned rotation);
// Sets /BBox and, when rotated, /Matrix, as arrays of reals.
void set_form_geometry(cos::Dictionary& form, const FormGeometry& geometry);
// A number in a content stream: three decimals rounded half to even, no
// trailing zeros, never "-0" or an exponent; a non-finite value is "0".
std::string format_number(double value);

// The row layout of a list-box widget (`field` is the field dictionary's
// entries, empty when it has none).
ListBoxMetrics list_box_metrics(const cos::Document& document, std::string_view default_appearance,
                                const cos::Dictionary& field, const cos::Dictionary& widget);
inline ListBoxMetrics list_box_layout(const cos::Document& document, std::string_view default_appearance,
                                      const cos::Dictionary& field, const cos::Dictionary& widget) {
  return list_box_metrics(document, default_appearance, field, widget);
}

}  // namespace quill::forms
