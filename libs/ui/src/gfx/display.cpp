#include "ui/gfx/display.hpp"

#include <cmath>

#include <imgui.h>

namespace quill::ui::gfx {

float pixels_per_point() {
  const float ppp = ImGui::GetIO().DisplayFramebufferScale.x;
  return std::isfinite(ppp) && ppp > 0 ? ppp : 1.0f;
}

float frame_zoom_factor() { return 1.0f; }

}  // namespace quill::ui::gfx
