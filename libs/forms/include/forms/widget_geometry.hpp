#pragma once
// Readers of a widget's rotation, list-box layout and default appearance.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <cos/document.hpp>

namespace quill::forms {

struct ListLayout {
  std::uint64_t top_index = 0;  // first visible option
  double inset = 0;
  double line_height = 0;
  double font_size = 0;
};
using ListBoxMetrics = ListLayout;

// /MK /R as 0, 90, 180 or 270; 0 for anything else.
unsigned widget_rotation(const cos::Document& document, const cos::Dictionary& widget);
// The layout of a list-box widget.
ListLayout list_box_metrics(const cos::Document& document, std::string_view default_appearance,
                            const cos::Dictionary& field, const cos::Dictionary& widget);
inline ListLayout list_box_layout(const cos::Document& document, std::string_view default_appearance,
                                  const cos::Dictionary& field, const cos::Dictionary& widget) {
  return list_box_metrics(document, default_appearance, field, widget);
}

struct DefaultAppearance {
  std::string font = "Helv";      // resource name, without the slash
  std::string colour = "0 g";     // the colour operators with their operands
  std::optional<double> font_size;  // the size operand of Tf
};
DefaultAppearance parse_default_appearance(std::string_view text);

}  // namespace quill::forms
