#include "ui/theme/shadows.hpp"

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "ui/theme/palette.hpp"

namespace quill::ui::theme {

namespace {

// Layers enough for a smooth edge at the blur sizes in use.
constexpr int kLayers = 8;

}  // namespace

Shadow window_shadow_for(bool dark) { return {ImVec2(0, 8), 28, 0, std::uint8_t(dark ? 110 : 38)}; }
Shadow popup_shadow_for(bool dark) { return {ImVec2(0, 4), 16, 0, std::uint8_t(dark ? 90 : 30)}; }

void paint_shadow_behind(ImDrawList* draw_list, ImVec2 min, ImVec2 max, float rounding, const Shadow& shadow) {
  if (!draw_list || shadow.alpha == 0 || !(max.x > min.x) || !(max.y > min.y)) return;
  if (draw_list->CmdBuffer.Size == 0) draw_list->AddDrawCmd();
  // A clip rectangle of its own keeps the layers in one command of their own.
  const float reach = shadow.blur + std::abs(shadow.spread) + std::max(std::abs(shadow.offset.x), std::abs(shadow.offset.y));
  draw_list->PushClipRect(ImVec2(min.x - reach - 1, min.y - reach - 1), ImVec2(max.x + reach + 1, max.y + reach + 1), false);
  const ImVec2 a(min.x + shadow.offset.x - shadow.spread, min.y + shadow.offset.y - shadow.spread);
  const ImVec2 b(max.x + shadow.offset.x + shadow.spread, max.y + shadow.offset.y + shadow.spread);
  // Each layer reaches further out and adds a share of the alpha: dense at
  // the edge, fading over the blur distance like a blurred edge.
  const float share = static_cast<float>(shadow.alpha) / kLayers;
  for (int i = kLayers; i >= 1; --i) {
    const float grow = shadow.blur * 0.5f * static_cast<float>(i) / kLayers;
    const ImU32 col = IM_COL32(0, 0, 0, static_cast<int>(std::lround(share)));
    draw_list->AddRectFilled(ImVec2(a.x - grow, a.y - grow), ImVec2(b.x + grow, b.y + grow), col, rounding + grow);
  }
  ImDrawCmd cmd = draw_list->CmdBuffer.back();
  draw_list->CmdBuffer.pop_back();
  draw_list->CmdBuffer.push_front(cmd);
  draw_list->PopClipRect();
  // Later drawing needs a command of its own: the moved one no longer ends the buffer.
  draw_list->AddDrawCmd();
}

void window_shadow(ImVec2 pos, ImVec2 size) {
  paint_shadow_behind(ImGui::GetWindowDrawList(), pos, ImVec2(pos.x + size.x, pos.y + size.y),
                      ImGui::GetStyle().WindowRounding, window_shadow_for(palette().dark));
}

void popup_shadow() {
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  paint_shadow_behind(ImGui::GetWindowDrawList(), pos, ImVec2(pos.x + size.x, pos.y + size.y),
                      ImGui::GetStyle().PopupRounding, popup_shadow_for(palette().dark));
}

}  // namespace quill::ui::theme
