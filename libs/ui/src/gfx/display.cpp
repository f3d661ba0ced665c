#include "ui/gfx/display.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>

namespace quill::ui::gfx {

float pixels_per_point() {
  const float ppp = ImGui::GetIO().DisplayFramebufferScale.x;
  return std::isfinite(ppp) && ppp > 0 ? ppp : 1.0f;
}

// GLFW 3.3 reports no pinch: Ctrl + wheel is the zoom gesture, a tenth per
// notch.
float frame_zoom_factor() {
  const ImGuiIO& io = ImGui::GetIO();
  if (!io.KeyCtrl || !std::isfinite(io.MouseWheel) || io.MouseWheel == 0) return 1.0f;
  return std::pow(1.1f, std::clamp(io.MouseWheel, -10.0f, 10.0f));
}

}  // namespace quill::ui::gfx
