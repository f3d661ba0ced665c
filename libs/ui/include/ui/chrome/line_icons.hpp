#pragma once
// Line drawings for the interface's icon names, since the interface icons are
// SVG pictures the toolkit cannot draw. An unknown name draws a square.
// Interface thread only, inside a window.

#include <string_view>

#include <imgui.h>

namespace quill::ui::chrome {

// Draws the icon into the square at `min` with side `side`.
void paint_icon(std::string_view name, ImVec2 min, float side, ImU32 colour);

}  // namespace quill::ui::chrome
