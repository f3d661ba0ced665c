#pragma once
// The current palette of the interface (the type and the light defaults are
// with the row highlight). Interface thread only.

#include <imgui.h>

#include "ui/widgets/row_highlight.hpp"

namespace quill::ui::theme {

inline constexpr float kCornerRadius = 6;

// The palette stored for the ImGui context, else the light one.
Palette palette();
void set_palette(ImGuiContext* context, const Palette& palette);

}  // namespace quill::ui::theme
