#pragma once
// The interface's colours: 20 premultiplied entries by position, a corner
// radius and a dark flag. Interface thread only.

#include <array>

#include <imgui.h>

#include "ui/gfx/colors.hpp"

namespace quill::ui::theme {

struct Palette {
  std::array<gfx::Premultiplied, 20> colors{};
  float radius = 6;
  bool dark = false;
};

// The built-in light palette.
const Palette& light_palette();

// The palette stored for the ImGui context, else the light one.
Palette palette();
void set_palette(ImGuiContext* context, const Palette& palette);

}  // namespace quill::ui::theme
