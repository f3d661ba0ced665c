#include "ui/view/canvas_frame.hpp"

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "ui/canvas/edge_scroll.hpp"
#include "ui/canvas/page_needs.hpp"
#include "ui/forms/field_context_menu.hpp"
#include "ui/gfx/cursors.hpp"
#include "ui/gfx/scrolling.hpp"
#include "ui/view/page_area.hpp"
#include "ui/view/view_constants.hpp"

namespace quill::ui::view {

namespace {

Point sum(std::initializer_list<Point> points) {
  Point s;
  for (const Point& p : points) {
    s.x += p.x;
    s.y += p.y;
  }
  return s;
}

void scroll_now(Point d) {
  if (!std::isfinite(d.x) || !std::isfinite(d.y) || (d.x == 0 && d.y == 0)) return;
  gfx::scroll_by(d.x, d.y);
}

float snap(float v, float ppp) { return std::round(v * ppp) / ppp; }

void paint_page_frame(ImDrawList& painter, const Rect& r, const PageAreaRecord& record) {
  painter.AddRectFilled(ImVec2(r.min_x + 2, r.min_y + 3), ImVec2(r.max_x + 2, r.max_y + 3), record.shadow_colour);
  painter.AddRectFilled(ImVec2(r.min_x, r.min_y), ImVec2(r.max_x, r.max_y), record.page_colour);
  painter.AddRect(ImVec2(r.min_x, r.min_y), ImVec2(r.max_x, r.max_y), record.frame_colour);
}

}  // namespace

Point ScrollCorrection::immediate() const {
  return defer_first_two ? sum({pending, wheel, flick}) : sum({pan, edge, pending, wheel, flick});
}

Point ScrollCorrection::deferred() const { return defer_first_two ? sum({pan, edge}) : Point{}; }

Rect snapped_screen_rect(const Rect& layout, Point origin, float ppp) {
  const float x = snap(layout.min_x + origin.x, ppp), y = snap(layout.min_y + origin.y, ppp);
  return {x, y, x + layout.width(), y + layout.height()};
}

CanvasFrameOutput canvas_show(PageAreaRecord& record, const Rect& visible) {
  CanvasFrameOutput out;
  DocTab& tab = *record.tab;
  ViewState& view = tab.view;
  const ImGuiIO& io = ImGui::GetIO();
  const ImGuiStyle& style = ImGui::GetStyle();

  // Disabled for input but drawn at full opacity.
  if (record.interaction_off) {
    ImGui::PushStyleVar(ImGuiStyleVar_DisabledAlpha, std::clamp(style.Alpha, 0.0f, 1.0f));
    ImGui::BeginDisabled(true);
  }
  scroll_now(record.correction.immediate());

  const ImVec2 cursor = ImGui::GetCursorScreenPos();
  const Point origin{cursor.x, cursor.y - record.content_top};
  const ImVec2 size(std::max(record.content_size.x, 1.0f), std::max(record.content_size.y, 1.0f));
  ImGui::InvisibleButton("pages", size,
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                             ImGuiButtonFlags_MouseButtonMiddle);
  const ImGuiID area_id = ImGui::GetItemID();
  view.hand_drag_id = area_id;
  const bool active = ImGui::IsItemActive();
  const bool hovered = ImGui::IsItemHovered();
  const bool any_button = ImGui::IsMouseDown(0) || ImGui::IsMouseDown(1) || ImGui::IsMouseDown(2);
  if (!(active && any_button)) view.auto_scroll_armed = false;
  // The hand tool shows the open hand, and the closed one while it drags.
  if (record.pan_tool && (active || hovered)) gfx::set_cursor(active ? gfx::Cursor::Grabbing : gfx::Cursor::Grab);

  const Rect clip = visible.translated(cursor.x, cursor.y);
  const Point hover{io.MousePos.x, io.MousePos.y};
  Rect layer = clip;
  layer.min_x = std::max(layer.min_x, record.view_rect.min_x);
  layer.min_y = std::max(layer.min_y, record.view_rect.min_y);
  layer.max_x = std::min(layer.max_x, record.view_rect.max_x);
  layer.max_y = std::min(layer.max_y, record.view_rect.max_y);
  const bool on_layer = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
                        layer.contains(hover.x, hover.y);
  const bool page_press = record.select_page_on_press && ImGui::IsMouseClicked(0) && on_layer;

  // A secondary click or a long touch closes the link menu's request and
  // opens the page context menu.
  const bool secondary_click = hovered && ImGui::IsMouseReleased(1) && !ImGui::IsMouseDragPastThreshold(1);
  if (secondary_click) view.link_menu_request.reset();

  view.page_rects.clear();
  view.page_geometry.clear();
  std::uint64_t candidate = tab.current_page;
  float best = -1.0f;
  std::optional<std::uint64_t> pressed;
  std::optional<float> current_height, current_visible;
  const Rect near = clip.expanded(kNearBand);
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.PushClipRect(ImVec2(clip.min_x, clip.min_y), ImVec2(clip.max_x, clip.max_y), true);

  for (const std::uint64_t page : record.visible_pages) {
    if (page >= record.layout.size() || page >= record.pages.size()) continue;
    const Rect screen = snapped_screen_rect(record.layout[page], origin, record.pixels_per_point);
    if (!screen.intersects(near)) continue;
    if (page_press && !pressed && screen.contains(hover.x, hover.y)) pressed = page;
    const render::PageGeometry& entry = record.pages[page];
    if (screen.intersects(clip)) {
      out.visible_pages.push_back(page);
      view.page_rects.push_back({page, screen});
      view.page_geometry.push_back(
          {page, screen, std::max(entry.view_width, 1.0f), std::max(entry.view_height, 1.0f), tab.view_rotation});
    }
    const float shown = std::min(screen.max_y, clip.max_y) - std::max(screen.min_y, clip.min_y);
    if (page == tab.current_page) {
      current_height = screen.height();
      current_visible = shown;
    }
    if (shown > best + kCurrentPageHysteresis) {
      candidate = page;
      best = shown;
    }
    // The page's frame and raster; its tools come in their own passes.
    paint_page_frame(painter, screen, record);
    canvas::draw_page_needs(painter, record, {page, screen, std::max(entry.view_width, 1.0f),
                                              std::max(entry.view_height, 1.0f), tab.view_rotation}, clip);
  }
  painter.PopClipRect();
  canvas::selection_edge_scroll(record);

  // The page context menu, with the toolkit's own opening and closing.
  if (secondary_click) ImGui::OpenPopup(kPageContextMenu);
  if (ImGui::BeginPopup(kPageContextMenu)) {
    forms::field_context_menu({&tab, record.document, record.form_model, &record.author, record.tools_9_10, false});
    ImGui::EndPopup();
  }

  // Deferred pieces of the scroll correction.
  if (record.correction.defer_first_two) {
    Point d = record.correction.deferred();
    if (view.deferred_scroll == 0.0) {
      d.y += std::exchange(view.pending_scroll_amount, 0.0f);
    }
    scroll_now(d);
  }

  if (current_visible && (*current_visible >= best - kCurrentPageHysteresis ||
                          *current_visible >= *current_height - kCurrentPageHysteresis))
    candidate = tab.current_page;
  if (tab.continuous) tab.current_page = static_cast<std::uint32_t>(pressed ? *pressed : candidate);

  if (record.interaction_off) {
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
  }
  return out;
}

}  // namespace quill::ui::view
