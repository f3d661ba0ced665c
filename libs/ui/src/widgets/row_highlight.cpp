#include "ui/widgets/row_highlight.hpp"

#include <imgui.h>

#include <algorithm>

namespace quill::ui::widgets {

namespace {

using theme::Rgba8;

std::uint8_t channel(float value) { return static_cast<std::uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f)); }

Rgba8 lerp(Rgba8 a, Rgba8 b, float t) {
  auto mix = [t](std::uint8_t x, std::uint8_t y) { return channel(x * (1 - t) + y * t); };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

}  // namespace

Rgba8 row_highlight_fill(const theme::Palette& palette, float hover, float press, bool selected) {
  const auto& c = palette.colors;
  Rgba8 hover_color, press_target;
  if (selected) {
    const Rgba8 tinted = lerp(c[16], c[14], 0.16f);
    hover_color = lerp(c[16], tinted, hover);
    press_target = c[13];
  } else {
    // A fade-in of a premultiplied colour scales every channel.
    hover_color = {channel(c[11].r * hover), channel(c[11].g * hover), channel(c[11].b * hover), channel(c[11].a * hover)};
    press_target = c[12];
  }
  return lerp(hover_color, press_target, press);
}

void paint_row_highlight(ImDrawList* draw_list, const theme::Palette& palette, std::array<float, 4> rect,
                         std::uint8_t corner_radius, float hover, float press, bool selected) {
  const Rgba8 fill = row_highlight_fill(palette, hover, press, selected);
  if (fill.a == 0 || !draw_list) return;
  // ImGui takes straight alpha; its renderers premultiply on output.
  auto straight = [&](std::uint8_t v) { return static_cast<int>(std::min(255, v * 255 / fill.a)); };
  draw_list->AddRectFilled(ImVec2(rect[0], rect[1]), ImVec2(rect[2], rect[3]),
                           IM_COL32(straight(fill.r), straight(fill.g), straight(fill.b), fill.a),
                           static_cast<float>(corner_radius));
}

}  // namespace quill::ui::widgets
