#include "ui/view/page_area.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/view/navigation.hpp"
#include "ui/view/view_constants.hpp"

namespace quill::ui::view {

namespace {

float clamp_axis(float value, float content, float viewport) {
  return std::clamp(value, 0.0f, std::max(content - viewport, 0.0f));
}

std::size_t clamp_page(std::uint64_t page, std::size_t count) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(page, count - 1));
}

}  // namespace

Point flick_step(ViewState& v, const FlickFrame& f, bool& moving) {
  moving = false;
  auto stop = [&] {
    v.flick_velocity = {};
    v.flick_over_view = false;
  };
  if (f.input_held || f.pending_scroll != 0 || f.pan.x != 0 || f.pan.y != 0 || f.zoom_factor != 1.0f) {
    stop();
    return {};
  }
  if (v.flick_velocity.x == 0 && v.flick_velocity.y == 0) return {};
  const double dt = f.time - v.flick_time;
  if (!(dt >= 0 && dt <= kFlickFrameGap)) {
    stop();
    return {};
  }
  v.flick_time = f.time;
  const double d = std::exp(-dt / kFlickTimeConstant);
  const Point delta{float(v.flick_velocity.x * kFlickTimeConstant * (1 - d)),
                    float(v.flick_velocity.y * kFlickTimeConstant * (1 - d))};
  v.flick_velocity = {float(v.flick_velocity.x * d), float(v.flick_velocity.y * d)};
  if (std::hypot(v.flick_velocity.x, v.flick_velocity.y) < kFlickStopSpeed) stop();
  else moving = true;
  return delta;
}

std::vector<std::uint64_t> visible_pages(const DocTab& tab, std::uint64_t page_count) {
  if (!tab.continuous) return current_spread(page_count, tab);
  std::vector<std::uint64_t> all(page_count);
  for (std::uint64_t i = 0; i < page_count; ++i) all[i] = i;
  return all;
}

ContentExtent content_extent(bool continuous, std::span<const Rect> rects, std::span<const std::uint64_t> visible) {
  if (continuous) {
    if (rects.empty()) return {};
    float bottom = 0;
    for (const Rect& r : rects) bottom = std::max(bottom, r.max_y);
    return {0, bottom + kTopMargin};
  }
  float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
  bool any = false;
  for (auto p : visible) {
    if (p >= rects.size()) continue;
    any = true;
    top = std::min(top, rects[p].min_y);
    bottom = std::max(bottom, rects[p].max_y);
  }
  if (!any) return {};
  return {top - kTopMargin, bottom - top + kVerticalAllowance};
}

Offsets request_offsets(DocTab& tab, std::span<const Rect> rects, const AreaFrame& a) {
  Offsets out;
  ViewState& v = tab.view;
  const auto anchor = std::exchange(v.zoom_anchor, std::nullopt);
  const auto pending = std::exchange(v.pending_offset, std::nullopt);
  const auto request = std::exchange(tab.scroll_request, std::nullopt);
  if (anchor && !rects.empty()) {
    const Rect& r = rects[clamp_page(anchor->page, rects.size())];
    out.x = clamp_axis(r.min_x + r.width() * anchor->fx - anchor->ox, a.content_width, a.viewport.x);
    out.y = clamp_axis(r.min_y - a.extent.top + r.height() * anchor->fy - anchor->oy, a.extent.height, a.viewport.y);
    return out;
  }
  if (pending || a.first_frame || a.hand_drag) {
    const Point p = pending ? *pending : a.hand_drag.value_or(Point{});
    out.x = p.x;
    out.y = p.y;
  }
  if (request && !rects.empty()) {
    const Rect& r = rects[clamp_page(request->page, rects.size())];
    const float g = tab.page_gaps ? kPageGap : 0.0f;
    out.y = clamp_axis(r.min_y - a.extent.top - g + request->offset * r.height(), a.extent.height, a.viewport.y);
    const float current_x = out.x.value_or(a.current.x);
    const float left = r.min_x - kSideMargin, right = r.max_x + kSideMargin;
    float x = current_x;
    if (right - left <= a.viewport.x) {
      if (!(left >= current_x && right <= current_x + a.viewport.x))
        x = (r.min_x + r.max_x) / 2 - a.viewport.x / 2;
    } else {
      x = std::clamp(current_x, left, right - a.viewport.x);
    }
    if (std::fabs(x - current_x) > 0.5f) out.x = clamp_axis(x, a.content_width, a.viewport.x);
  }
  return out;
}

void position_request_offsets(DocTab& tab, std::span<const Rect> rects, const AreaFrame& a, Offsets& out) {
  const auto request = std::exchange(tab.scroll_target, std::nullopt);
  if (!request || rects.empty()) return;
  const Rect& r = rects[clamp_page(request->page, rects.size())];
  if (request->x_fraction) {
    const float x = r.min_x + *request->x_fraction * r.width() - request->screen_offset[0];
    out.x = std::min(std::max(x, 0.0f), std::max(a.content_width - a.viewport.x, 0.0f));
  }
  if (request->y_fraction) {
    const float y = r.min_y - a.extent.top + *request->y_fraction * r.height() - request->screen_offset[1];
    out.y = std::min(std::max(y, 0.0f), std::max(a.extent.height - a.viewport.y, 0.0f));
  }
}

std::uint64_t scale_key(double scale) {
  const double v = std::round(scale * 65536.0);
  if (!(v > 0)) return 0;
  if (v >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

RenderScale update_render_scale(ViewState& v, float ppp, float zoom, double time, shell::RepaintHandle* repaint) {
  const float device = ppp * zoom * kPointsToScreen;
  v.render_scale_key = scale_key(device);
  if (std::fabs(device - v.last_device_scale) > kDeviceScaleEpsilon) {
    v.last_device_scale = device;
    v.render_settle_time = time + kRenderSettle;
    if (repaint) repaint->request_repaint_after(kRenderSettleRepaint);
  }
  return {device, v.render_scale_key, v.render_settle_time};
}

void record_edges(DocTab& tab, std::span<const std::uint64_t> visible, float offset_y, float content_height,
                  float viewport_height) {
  ViewState& v = tab.view;
  if (visible.empty() || tab.continuous) {
    v.at_top = 2;
    return;
  }
  v.at_top = offset_y <= (tab.page_gaps ? 15.0f : 29.0f) ? 1 : 0;
  v.at_bottom = offset_y >= std::max(content_height - viewport_height, 0.0f) - 1 ? 1 : 0;
  v.first_shown_page = visible.front();
}

void scroll_settle(ViewState& v, Point offset, double time, shell::RepaintHandle* repaint) {
  if (std::hypot(offset.x - v.last_offset.x, offset.y - v.last_offset.y) > kScrollSettleDistance) {
    v.scroll_settle_time = time + kScrollSettle;
    if (repaint) repaint->request_repaint_after(kScrollSettleRepaint);
  }
  v.last_offset = offset;
}

}  // namespace quill::ui::view
