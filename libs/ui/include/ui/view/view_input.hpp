#pragma once
// The view's own wheel handling: line sums with their acceleration and the
// Ctrl + wheel zoom about the pointer. Runs before the layout of the frame on
// the interface thread; the amounts go to the page drawing.

#include <optional>

#include "ui/tabs/doc_tab.hpp"
#include "ui/view/geometry.hpp"
#include "ui/view/view_state.hpp"

namespace quill::ui::view {

inline constexpr float kWheelLineHeight = 40.0f;
inline constexpr float kWheelMaxLines = 10.0f;
inline constexpr float kWheelMaxAmount = 8192.0f;
inline constexpr double kWheelStreakSeconds = 0.08;
inline constexpr double kWheelResetSeconds = 0.3;
inline constexpr std::int32_t kWheelMaxStreak = 17;

// The accelerated extra of a line sum L (points) at time `now`.
float wheel_extra(WheelAxis& axis, float line_sum, double now);

// One wheel event's line movement as points of scrolling ("scroll by":
// positive moves the content towards its start).
float wheel_line_amount(float lines, float line_height = kWheelLineHeight);

struct WheelInput {
  Point lines;         // the frame's wheel movement in lines (up and left positive)
  bool ctrl = false;
  bool over_area = false;
  Point pointer;
  double now = 0;
  float line_points = kWheelLineHeight;  // scrolling per line, from the scroll-speed setting
};

// The frame's wheel scroll amount; Ctrl + wheel zooms about the pointer
// instead of scrolling.
Point view_wheel(DocTab& tab, const WheelInput& input);

struct PanInput {
  bool interactive = true;
  bool window_focused = true;
  bool keyboard_focus = false;           // a widget takes the keys
  std::optional<Point> middle_press;     // this frame's first middle press
  bool press_on_view = false;            // inside the visible view, on its own layer
  bool middle_held = false;
  bool middle_released = false;
  std::optional<Point> pointer;
};

// The middle-button pan of the frame: the pointer's movement while the
// button, pressed on the view, stays held ("scroll by" sense).
Point pan_update(ViewState& view, const PanInput& input);

}  // namespace quill::ui::view
