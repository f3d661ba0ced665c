#pragma once
// Soft shadows under floating windows and popups. ImGui draws none, so they
// are layered translucent rounded rectangles placed behind the window's own
// drawing. Interface thread only, between NewFrame and Render.

#include <cstdint>

#include <imgui.h>

namespace quill::ui::theme {

struct Shadow {
  ImVec2 offset;
  float blur = 0;
  float spread = 0;
  std::uint8_t alpha = 0;  // of black
};

Shadow window_shadow_for(bool dark);
Shadow popup_shadow_for(bool dark);

// Paints the shadow of the rectangle (min, max) with the given rounding into
// `draw_list`, as one draw command moved in front of everything already in
// the list, so the window's background covers it.
void paint_shadow_behind(ImDrawList* draw_list, ImVec2 min, ImVec2 max, float rounding, const Shadow& shadow);

// The current window's shadow, for the palette in use: a floating window's,
// or a popup's (menus, tool popups).
void window_shadow(ImVec2 pos, ImVec2 size);
void popup_shadow();

}  // namespace quill::ui::theme
