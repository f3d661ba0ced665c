#pragma once
// The document view's state of one tab that lives between frames: requests
// for the next layout, the last frame's rectangles, scrolling, flicks, render
// scale and the visible pages. Plain data, interface thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/view/geometry.hpp"
#include "ui/view/scroll_samples.hpp"
#include "ui/view/wheel_flip.hpp"

namespace quill::ui::view {

// Place the point (fx, fy) of a page's new rectangle at (ox, oy) from the
// document area's top-left corner.
struct ZoomAnchor {
  std::uint64_t page = 0;
  float fx = 0, fy = 0, ox = 0, oy = 0;
  friend bool operator==(const ZoomAnchor&, const ZoomAnchor&) = default;
};

// A fit-to-rectangle zoom waiting to centre its rectangle.
struct PendingCentring {
  std::uint64_t page = 0;
  Point centre, size;
};

struct PageRect {
  std::uint64_t page = 0;
  Rect rect;  // screen points
};

// A page as placed on screen this frame.
struct PlacedPage {
  std::uint64_t page = 0;
  Rect screen;
  float display_width = 1, display_height = 1;  // page points, after the page's own rotation
  int view_rotation = 0;
};

// Wheel acceleration of one axis.
struct WheelAxis {
  double last_time = 0;
  std::uint32_t streak = 0;
  std::int8_t direction = 0;
  friend bool operator==(const WheelAxis&, const WheelAxis&) = default;
};

// What the tab showed before full-screen mode.
struct SavedView {
  float zoom = 1;
  std::uint8_t zoom_mode = 0;
  bool two_up = false, continuous = true, cover = false;
};

struct FieldWidgetRef {
  std::string field;
  std::uint64_t widget = 0;
  friend bool operator==(const FieldWidgetRef&, const FieldWidgetRef&) = default;
};

struct NewFieldRequest {
  std::uint8_t tag = 0;
  std::size_t field_count_before = 0;
};

// Scroll-bar states of the page area.
enum class BarMode : std::uint8_t { Hidden, WhenNeeded, Always };

struct ViewState {
  bool close_requested = false;
  std::vector<float> page_heights;  // page points, one per page

  // ---- Requests for the next layout ----
  std::optional<ZoomAnchor> zoom_anchor;
  std::optional<Point> pending_offset;
  float pending_scroll_amount = 0;
  float one_frame_scroll = 0;  // left by other code, taken every frame
  std::optional<PendingCentring> pending_centring;

  // ---- The last frame ----
  Rect document_area;            // screen points
  Point document_area_size;
  Rect last_page_area;
  std::vector<PageRect> page_rects;        // visible pages, drawing order
  std::vector<PlacedPage> page_geometry;   // the same pages with their geometry
  bool page_view_shown = false;            // cleared when the tab's pages are reset
  unsigned hand_drag_id = 0;               // the page area's widget
  bool hand_dragging = false;
  Point last_offset;
  double deferred_scroll = 0;

  // ---- Input ----
  bool middle_pan = false;
  std::uint8_t pan_busy = 0;
  Point pan_anchor;
  std::optional<Point> pan_marker;  // set by whoever shows the marker; cleared by every pan update
  std::array<WheelAxis, 2> wheel{};
  double wheel_active_until = 0;  // the view scrolls the wheel itself until then
  WheelFlip wheel_flip;
  // A full-screen click armed a page turn: forward (true) or back.
  std::optional<bool> click_turn;
  ScrollSamples flick_samples;
  Point flick_velocity;
  double flick_time = 0;
  bool flick_over_view = false;
  std::uint8_t still_frames = 0;
  bool auto_scroll_armed = false;
  std::optional<std::uint64_t> link_menu_request;

  // ---- Render scale and settling ----
  float last_device_scale = 0;
  std::uint64_t render_scale_key = 0;
  double render_settle_time = 0;
  double scroll_settle_time = 0;

  // ---- Edge flags, for page flipping ----
  std::uint64_t first_shown_page = 0;
  std::uint8_t at_top = 2;  // 2: not determined
  std::uint8_t at_bottom = 0;

  std::optional<SavedView> full_screen_saved;
  float grid_zoom = 1;
  std::vector<std::string> dialog_textures;  // names in the texture store, for one dialog's previews

  // ---- Form-field selection of the field tools ----
  std::vector<FieldWidgetRef> selected_widgets;
  std::optional<FieldWidgetRef> focused_widget;
  std::optional<NewFieldRequest> new_field_request;
};

}  // namespace quill::ui::view
