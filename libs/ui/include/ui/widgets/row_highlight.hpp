#pragma once
// The rounded highlight behind a hovered, pressed or selected row of a
// list, card or result entry.

#include <array>
#include <cstdint>

struct ImDrawList;

namespace quill::ui::theme {

// 8-bit premultiplied RGBA.
struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// The interface's twenty colours. The shell keeps the current one; the row
// highlight reads positions 11 to 14 and 16.
struct Palette {
  std::array<Rgba8, 20> colors{};
  std::uint8_t corner_radius = 6;
  bool dark = false;
};

// The built-in light palette.
Palette light_palette();

}  // namespace quill::ui::theme

namespace quill::ui::widgets {

// The fill of a row; alpha 0 means nothing is painted.
theme::Rgba8 row_highlight_fill(const theme::Palette& palette, float hover, float press, bool selected);

// Paints the fill into `draw_list` with the same corner radius on all corners.
void paint_row_highlight(ImDrawList* draw_list, const theme::Palette& palette, std::array<float, 4> rect,
                         std::uint8_t corner_radius, float hover, float press, bool selected);

}  // namespace quill::ui::widgets
