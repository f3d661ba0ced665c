#pragma once
// Scrolling of the page area: kinetic scrolling, the content's extent, the
// offsets that anchors, scroll requests, pending offsets and position
// requests ask for, the render scale and its settle time, and the edge flags
// used for page flipping. Pure apart from repaint requests; interface thread.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ui/shell/repaint.hpp"
#include "ui/tabs/doc_tab.hpp"
#include "ui/view/geometry.hpp"

namespace quill::ui::view {

struct FlickFrame {
  bool input_held = false;  // a pointer button or key is down
  float pending_scroll = 0;
  Point pan;
  float zoom_factor = 1;
  double time = 0;
};
// Advances a flick by one frame; returns this frame's movement. `moving` tells
// whether the flick goes on (a repaint is wanted).
Point flick_step(ViewState& view, const FlickFrame& frame, bool& moving);

// The pages the page area shows: all with continuous scrolling, else the
// current spread.
std::vector<std::uint64_t> visible_pages(const DocTab& tab, std::uint64_t page_count);

struct ContentExtent {
  float top = 0;     // content y of the area's top edge
  float height = 0;
};
ContentExtent content_extent(bool continuous, std::span<const Rect> rects, std::span<const std::uint64_t> visible);

struct AreaFrame {
  float content_width = 0;
  ContentExtent extent;
  Point viewport;               // the page area's size
  Point current;                // the area's offsets now
  bool first_frame = false;     // the first since the tab's pages were reset
  std::optional<Point> hand_drag;  // the hand tool's offset during a drag
};

struct Offsets {
  std::optional<float> x, y;
};

// Offsets from the zoom anchor, else the pending offset, first frame or hand
// drag, and the scroll request. Consumes all three requests.
Offsets request_offsets(DocTab& tab, std::span<const Rect> rects, const AreaFrame& area);
// Applies and consumes the position request.
void position_request_offsets(DocTab& tab, std::span<const Rect> rects, const AreaFrame& area, Offsets& offsets);

// round(scale x 65536), saturating; NaN and negative give 0.
std::uint64_t scale_key(double scale);

struct RenderScale {
  float device_scale = 1;
  std::uint64_t key = 0;
  double settle_time = 0;
};
RenderScale update_render_scale(ViewState& view, float pixels_per_point, float zoom, double time,
                                shell::RepaintHandle* repaint);

// After the area: at-top, at-bottom and the first shown page.
void record_edges(DocTab& tab, std::span<const std::uint64_t> visible, float offset_y, float content_height,
                  float viewport_height);

// Restarts the scroll settle time when the offset moved more than 2 points.
void scroll_settle(ViewState& view, Point offset, double time, shell::RepaintHandle* repaint);

}  // namespace quill::ui::view
