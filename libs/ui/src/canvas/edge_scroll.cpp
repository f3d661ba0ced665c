#include "ui/canvas/edge_scroll.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "ui/app.hpp"
#include "ui/gfx/scrolling.hpp"

namespace quill::ui::canvas {

float edge_scroll_amount(float top, float bottom, float y, float dt) {
  if (!std::isfinite(y) || !std::isfinite(dt) || !(bottom - top >= kEdgeMinView)) return 0;
  float overshoot = 0;
  if (y > bottom - kEdgeBand) overshoot = y - (bottom - kEdgeBand);
  else if (y < top + kEdgeBand) overshoot = y - (top + kEdgeBand);
  else return 0;
  return -kEdgeSpeed * std::clamp(overshoot, -1e6f, 1e6f) * std::clamp(dt, 0.0f, kEdgeMaxStep);
}

void selection_edge_scroll(view::PageAreaRecord& record) {
  const view::ViewState& v = record.tab->view;
  const ImGuiIO& io = ImGui::GetIO();
  if (!v.auto_scroll_armed || !io.MouseDown[0] || !ImGui::IsMousePosValid()) return;
  const float d = edge_scroll_amount(record.view_rect.min_y, record.view_rect.max_y, io.MousePos.y, io.DeltaTime);
  if (d == 0) return;
  gfx::scroll_by(0, d);
  if (record.app && record.app->repaint_handle) record.app->repaint_handle->request_repaint();
}

}  // namespace quill::ui::canvas
