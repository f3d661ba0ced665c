#include "ui/view/view_input.hpp"

#include <algorithm>
#include <cmath>

#include "ui/view/zoom.hpp"

namespace quill::ui::view {

namespace {

float clamp_amount(float v) { return std::isfinite(v) ? std::clamp(v, -kWheelMaxAmount, kWheelMaxAmount) : 0.0f; }

}  // namespace

float wheel_line_amount(float lines, float line_height) {
  if (!std::isfinite(lines)) return 0;
  const float h = std::isfinite(line_height) && line_height > 0 ? line_height : kWheelLineHeight;
  return clamp_amount(std::clamp(lines, -kWheelMaxLines, kWheelMaxLines) * h);
}

float wheel_extra(WheelAxis& axis, float line_sum, double now) {
  if (!std::isfinite(line_sum) || line_sum == 0) return 0;
  const std::int8_t d = line_sum > 0 ? 1 : -1;
  const double dt = now - axis.last_time;
  if (!std::isfinite(dt) || dt < 0) {
    axis = {now, 0, d};
    return 0;
  }
  if (dt > kWheelResetSeconds || d != axis.direction) axis.streak = 0;
  else if (dt <= kWheelStreakSeconds) axis.streak = std::min<std::uint32_t>(axis.streak + 1, kWheelMaxStreak);
  else axis.streak = axis.streak > 0 ? axis.streak - 1 : 0;
  axis.last_time = now;
  axis.direction = d;
  const float factor = std::min(1.0f + 0.4f * float(std::min<std::uint32_t>(axis.streak, 13)), 6.0f) - 1.0f;
  return clamp_amount(line_sum * factor);
}

Point view_wheel(DocTab& tab, const WheelInput& input) {
  if (!input.over_area || (input.lines.x == 0 && input.lines.y == 0)) return {};
  if (input.ctrl) {
    // Each notch zooms by a tenth, about the point under the pointer.
    const float factor = std::pow(1.1f, std::clamp(input.lines.y, -kWheelMaxLines, kWheelMaxLines));
    if (std::isfinite(factor) && factor > 0 && factor != 1.0f)
      zoom_about(tab, tab.zoom * factor, input.pointer.x, input.pointer.y);
    return {};
  }
  const float lx = wheel_line_amount(input.lines.x, input.line_points);
  const float ly = wheel_line_amount(input.lines.y, input.line_points);
  ViewState& v = tab.view;
  const float ex = wheel_extra(v.wheel[0], lx, input.now), ey = wheel_extra(v.wheel[1], ly, input.now);
  return {clamp_amount(lx + ex), clamp_amount(ly + ey)};
}

Point pan_update(ViewState& v, const PanInput& input) {
  if (!input.interactive) {
    v.middle_pan = false;
    v.pan_busy = 0;
    return {};
  }
  v.pan_busy = input.middle_released || input.middle_press || v.middle_pan || input.middle_held;
  if (!input.window_focused) {
    v.middle_pan = false;
    v.pan_anchor = {};
    return {};
  }
  if (input.middle_press && !v.middle_pan && !input.keyboard_focus && input.press_on_view) {
    v.middle_pan = true;
    v.pan_anchor = *input.middle_press;
  }
  if (!v.middle_pan || !input.pointer) return {};
  v.middle_pan = input.middle_held;
  Point d{input.pointer->x - v.pan_anchor.x, input.pointer->y - v.pan_anchor.y};
  if (!std::isfinite(d.x) || !std::isfinite(d.y)) d = {};
  v.pan_anchor = *input.pointer;
  return d;
}

}  // namespace quill::ui::view
