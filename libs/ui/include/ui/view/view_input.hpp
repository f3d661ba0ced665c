#pragma once
// The view's own wheel handling: line sums with their acceleration and the
// Ctrl + wheel zoom about the pointer. Runs before the layout of the frame on
// the interface thread; the amounts go to the page drawing.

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
};

// The frame's wheel scroll amount; Ctrl + wheel zooms about the pointer
// instead of scrolling.
Point view_wheel(DocTab& tab, const WheelInput& input);

}  // namespace quill::ui::view
