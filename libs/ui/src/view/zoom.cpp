#include "ui/view/zoom.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/view/view_constants.hpp"

namespace quill::ui::view {

namespace {

float squared_distance(const Rect& r, float x, float y) {
  if (r.min_x > r.max_x || r.min_y > r.max_y) return std::numeric_limits<float>::infinity();
  const float dx = x < r.min_x ? r.min_x - x : (x > r.max_x ? x - r.max_x : 0.0f);
  const float dy = y < r.min_y ? r.min_y - y : (y > r.max_y ? y - r.max_y : 0.0f);
  return dx * dx + dy * dy;
}

}  // namespace

void zoom_about(DocTab& tab, float factor, float x, float y) {
  if (!std::isfinite(factor) || !std::isfinite(x) || !std::isfinite(y)) return;
  factor = std::clamp(factor, kZoomMin, kZoomMax);
  if (factor == tab.zoom && tab.zoom_kind == TabZoomKind::Custom) return;
  const auto& rects = tab.view.page_rects;
  tab.zoom = factor;
  tab.zoom_kind = TabZoomKind::Custom;
  if (rects.empty()) {
    tab.view.zoom_anchor.reset();
    tab.scroll_request = ScrollRequest{tab.current_page, 0.0f};
    return;
  }
  std::size_t best = 0;
  float best_distance = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const float d = squared_distance(rects[i].rect, x, y);
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  const Rect& r = rects[best].rect;
  const Rect& area = tab.view.document_area;
  tab.view.zoom_anchor =
      ZoomAnchor{rects[best].page, (x - r.min_x) / r.width(), (y - r.min_y) / r.height(), x - area.min_x, y - area.min_y};
}

void set_zoom(DocTab& tab, float factor) {
  const Rect& a = tab.view.document_area;
  if (a.min_x < a.max_x && a.min_y < a.max_y)
    zoom_about(tab, factor, (a.min_x + a.max_x) / 2, (a.min_y + a.max_y) / 2);
  else
    zoom_about(tab, factor, 0, 0);
}

void zoom_step(DocTab& tab, bool in) {
  if (in) {
    const float c = tab.zoom * 1.01f;
    if (c >= kZoomLadder.back()) return;
    for (float f : kZoomLadder)
      if (f > c) return set_zoom(tab, f);
  } else {
    const float c = tab.zoom * 0.99f;
    if (c <= kZoomLadder.front()) return;
    for (auto it = kZoomLadder.rbegin(); it != kZoomLadder.rend(); ++it)
      if (*it < c) return set_zoom(tab, *it);
  }
}

void zoom_to_rect(DocTab& tab, Point a, Point b) {
  const Point c{(a.x + b.x) / 2, (a.y + b.y) / 2};
  const auto& rects = tab.view.page_rects;
  const auto hit = std::find_if(rects.begin(), rects.end(), [&](const PageRect& r) { return r.rect.contains(c.x, c.y); });
  if (hit == rects.end()) return;
  const Rect& area = tab.view.document_area;
  const Rect& r = hit->rect;
  tab.zoom_kind = TabZoomKind::Custom;
  tab.view.zoom_anchor = ZoomAnchor{hit->page, std::clamp((c.x - r.min_x) / r.width(), 0.0f, 1.0f),
                                    std::clamp((c.y - r.min_y) / r.height(), 0.0f, 1.0f), area.width() / 2,
                                    area.height() / 2};
  const float w = std::fabs(b.x - a.x), h = std::fabs(b.y - a.y);
  const float scale = std::min(area.width() / std::max(w, 1.0f), area.height() / std::max(h, 1.0f));
  tab.zoom = std::clamp(tab.zoom * scale, kZoomMin, kZoomMax);
}

}  // namespace quill::ui::view
