#include "ui/canvas/page_needs.hpp"

#include <imgui_internal.h>

#include "ui/app.hpp"
#include "ui/canvas/page_raster.hpp"
#include "ui/canvas/render_limits.hpp"
#include "ui/canvas/text_selection.hpp"
#include "ui/view/page_coords.hpp"

namespace quill::ui::canvas {

namespace {

// Presses on a link are the link's, not the selection's.
bool over_link(const view::PageAreaRecord& record, const view::PlacedPage& placed, view::Point pointer) {
  if (!record.document) return false;
  for (const render::LinkEntry& link : record.document->inspection.links) {
    if (link.page != placed.page) continue;
    const view::Rect r = view::page_rect_to_screen(placed, record.pages, placed.page, link.rect);
    if (r.contains(pointer.x, pointer.y)) return true;
  }
  return false;
}

}  // namespace

void draw_page_needs(ImDrawList& painter, view::PageAreaRecord& record, const view::PlacedPage& placed,
                     const view::Rect& clip) {
  DocTab& tab = *record.tab;
  RenderCache& cache = tab.render;
  const std::uint64_t page = placed.page;
  if (page >= record.pages.size()) return;
  const bool on_screen = placed.screen.intersects(clip);
  if (on_screen) cache.wanted.insert(page);

  RasterFrame frame;
  frame.cache = &cache;
  frame.store = &record.app->view_host.textures;
  frame.scale = record.device_scale;
  frame.default_key = record.scale_key;
  frame.pixels_per_point = record.pixels_per_point;
  frame.time = record.time;
  draw_page_raster(painter, placed, clip, record.pages[page], frame);

  // Text selection with the select and column tools.
  const ImGuiIO& io = ImGui::GetIO();
  const bool on_layer = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
                        clip.contains(io.MousePos.x, io.MousePos.y);
  PointerFrame pointer;
  pointer.pos = {io.MousePos.x, io.MousePos.y};
  pointer.press_origin = view::Point{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
  pointer.pressed = ImGui::IsMouseClicked(0) && on_layer;
  pointer.down = io.MouseDown[0];
  pointer.released = ImGui::IsMouseReleased(0);
  pointer.past_threshold = io.MouseDown[0] && ImGui::IsMouseDragPastThreshold(0);
  pointer.alt = io.KeyAlt;
  pointer.shift = io.KeyShift;
  pointer.select_tool = record.tool.tag == 0;
  pointer.column_tool = record.tool.tag == 17;
  pointer.over_link = over_link(record, placed, pointer.pos);
  pointer.now = record.time;
  pointer.interval = io.MouseDoubleClickTime;
  pointer.distance = io.MouseDoubleClickMaxDist;
  page_text_selection(painter, tab, placed, pointer,
                      (record.tool.tag == 0 || record.tool.tag == 17) && !record.interaction_off);

  // On-screen pages get their text, except with the hand tool.
  if (on_screen && !record.pan_tool && !tab.page_text.contains(std::uint32_t(page)) &&
      !cache.failed_texts.contains(page)) {
    render::RenderRequest text = render::text_request(page);
    text.tag = kTextKey;
    cache.needs.push_back(text);
  }
}

}  // namespace quill::ui::canvas
