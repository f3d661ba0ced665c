#include "ui/view/view_input.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/gfx/cursors.hpp"
#include "ui/view/navigation.hpp"
#include "ui/view/zoom.hpp"

namespace quill::ui::view {

namespace {

float clamp_amount(float v) { return std::isfinite(v) ? std::clamp(v, -kWheelMaxAmount, kWheelMaxAmount) : 0.0f; }
Point clamp_amount(Point p) { return {clamp_amount(p.x), clamp_amount(p.y)}; }

struct Sums {
  Point points, lines, pages;
};

void add_unit(Sums& s, WheelUnit unit, float dx, float dy, float line_height, bool vertical_lines) {
  switch (unit) {
    case WheelUnit::Points:
      s.points.x += dx;
      s.points.y += dy;
      break;
    case WheelUnit::Lines:
      s.lines.x += std::clamp(dx, -kWheelMaxLines, kWheelMaxLines) * line_height;
      if (vertical_lines) s.lines.y += std::clamp(dy, -kWheelMaxLines, kWheelMaxLines) * line_height;
      break;
    case WheelUnit::Pages:
      s.pages.x += std::clamp(dx, -kWheelMaxLines, kWheelMaxLines);
      s.pages.y += std::clamp(dy, -kWheelMaxLines, kWheelMaxLines);
      break;
  }
}

// The sums of the frame's wheel events by unit and axis.
Sums wheel_sums(const WheelFrameInput& in, float line_height, bool flip_mode) {
  Sums s;
  if (!in.over_area) return s;
  for (const WheelEvent& e : in.events) {
    if (e.ctrl || e.command || !std::isfinite(e.dx) || !std::isfinite(e.dy)) continue;
    if (in.shift_held || e.shift) {
      const float x = e.dx + e.dy;
      if (std::isfinite(x)) add_unit(s, e.unit, x, 0, line_height, true);
    } else {
      add_unit(s, e.unit, e.dx, e.dy, line_height, !flip_mode);
    }
  }
  s.points = clamp_amount(s.points);
  s.lines = clamp_amount(s.lines);
  s.pages = clamp_amount(s.pages);
  return s;
}

// What a framework scroll area would do with the lines and pages: the plain
// amounts (a page is the window's height).
Point framework_amount(const WheelFrameInput& in, float line_height) {
  Point p;
  if (!in.over_area) return p;
  const float page = std::isfinite(in.window_height) && in.window_height > 0 ? in.window_height : 0.0f;
  for (const WheelEvent& e : in.events) {
    if (e.unit == WheelUnit::Points || e.ctrl || e.command || !std::isfinite(e.dx) || !std::isfinite(e.dy)) continue;
    const float unit = e.unit == WheelUnit::Lines ? line_height : page;
    auto amount = [&](float v) { return std::clamp(v, -kWheelMaxLines, kWheelMaxLines) * unit; };
    if (in.shift_held || e.shift) p.x += amount(e.dx + e.dy);
    else {
      p.x += amount(e.dx);
      p.y += amount(e.dy);
    }
  }
  return clamp_amount(p);
}

// Page flipping of a layout without continuous scrolling; true when the
// current page changed.
bool flip_pages(DocTab& tab, const WheelFrameInput& in, bool h) {
  ViewState& v = tab.view;
  bool flipped = false;
  for (const WheelEvent& e : in.events) {
    const float dy = (e.ctrl || e.shift || e.command) ? 0.0f : e.dy;
    if (in.spread_fits) {
      const std::uint8_t r = wheel_flip(v.wheel_flip, e.unit, dy, e.phase, in.now, h, false);
      if (r != kFlipNone) go_page_step(tab, r == kFlipForward);
      continue;
    }
    const bool at_edge = v.at_top != 2 && v.first_shown_page == tab.current_page &&
                         (dy < 0 ? v.at_bottom == 1 : v.at_top == 1);
    const bool allowed = h && !tab.scroll_request && !v.pending_centring && at_edge;
    const std::uint8_t r = wheel_flip(v.wheel_flip, e.unit, dy, e.phase, in.now, allowed, true);
    if (r == kFlipNone) continue;
    const std::uint32_t before = tab.current_page;
    go_page_step(tab, r == kFlipForward);
    if (tab.current_page == before) continue;
    v.at_top = 2;
    flipped = true;
    // Going back enters the previous page at its bottom.
    if (r == kFlipBack) tab.scroll_request = ScrollRequest{tab.current_page, 1.0f};
  }
  return flipped;
}

// The touchpad flick velocity from the frame's point-unit events.
void flick_velocity(ViewState& v, const WheelFrameInput& in, bool dropped) {
  const bool conditions = in.window_focused && in.interactive && !dropped && !in.pan_busy && in.animation_effects &&
                          in.over_area;
  for (const WheelEvent& e : in.events) {
    v.flick_velocity = {};
    v.flick_over_view = false;
    auto& samples = v.flick_samples.samples;
    if (e.unit != WheelUnit::Points || e.ctrl || e.shift || e.command) {
      samples.clear();
      continue;
    }
    switch (e.phase) {
      case WheelPhase::Start:
        samples.clear();
        v.flick_samples.push(in.now, e.dx, e.dy);
        break;
      case WheelPhase::Move: v.flick_samples.push(in.now, e.dx, e.dy); break;
      case WheelPhase::Cancel: samples.clear(); break;
      case WheelPhase::End: {
        if (!conditions) {
          samples.clear();
          break;
        }
        std::vector<ScrollSample> recent;
        for (const ScrollSample& s : samples)
          if (in.now - s.time <= kFlickWindow) recent.push_back(s);
        Point velocity;
        if (recent.size() >= 2 && in.now - recent.back().time <= kFlickNewest) {
          const double span = recent.back().time - recent.front().time;
          double sx = 0, sy = 0;
          for (std::size_t i = 1; i < recent.size(); ++i) {
            sx += recent[i].dx;
            sy += recent[i].dy;
          }
          if (span > 0) {
            Point candidate{float(sx / span), float(sy / span)};
            const float speed = std::hypot(candidate.x, candidate.y);
            if (std::isfinite(speed) && speed >= kFlickMinSpeed) {
              if (speed > kFlickMaxSpeed) candidate = {candidate.x * kFlickMaxSpeed / speed, candidate.y * kFlickMaxSpeed / speed};
              velocity = candidate;
            }
          }
        }
        v.flick_velocity = velocity;
        v.flick_over_view = velocity.x != 0 || velocity.y != 0;
        v.flick_time = in.now;
        samples.clear();
        break;
      }
    }
  }
}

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

WheelFrame wheel_frame(DocTab& tab, const WheelFrameInput& in) {
  ViewState& v = tab.view;
  WheelFrame out;
  const float line_height = std::isfinite(in.line_height) && in.line_height > 0 ? in.line_height : kWheelLineHeight;

  // Page flipping, only when one page or spread is shown.
  const bool h = in.interactive && !in.pan_busy && in.over_area;
  if (!tab.continuous) {
    out.flip_mode = h && in.spread_fits;
    out.flipped = flip_pages(tab, in, h);
  }

  Sums s = wheel_sums(in, line_height, out.flip_mode);
  out.framework = framework_amount(in, line_height);
  if (out.flip_mode) out.framework.y = 0;
  float ex = wheel_extra(v.wheel[0], s.lines.x, in.now);
  float ey = wheel_extra(v.wheel[1], s.lines.y, in.now);

  if ((s.points.x != 0 || s.points.y != 0) && s.pages.x == 0 && s.pages.y == 0)
    v.wheel_active_until = in.now + kWheelActivity;
  if (out.flipped) v.wheel_active_until = in.now + kWheelActivity;

  if (out.flip_mode || (!tab.continuous && v.wheel_flip.last_direction != kFlipNone)) {
    s.points.y = 0;
    s.lines.y = 0;
    ey = 0;
    out.vertical_dropped = true;
  }

  if (v.wheel_active_until > in.now) {
    if (in.framework_scrolling) v.wheel_active_until = std::max(v.wheel_active_until, in.now + 0.05);
    out.framework = {};
    out.wheel = clamp_amount(Point{s.lines.x + ex, s.lines.y + ey});
    if ((s.pages.x != 0 || s.pages.y != 0) && std::isfinite(in.window_height) && in.window_height > 0) {
      out.wheel.x += clamp_amount(s.pages.x * in.window_height);
      if (!out.vertical_dropped) out.wheel.y += clamp_amount(s.pages.y * in.window_height);
      out.wheel = clamp_amount(out.wheel);
    }
    out.points = s.points;
  } else {
    out.points = {};
    if (s.lines.x != 0 || s.lines.y != 0 || s.pages.x != 0 || s.pages.y != 0) v.wheel_active_until = 0;
    out.wheel = {ex, ey};
    if (out.vertical_dropped && (s.pages.x != 0 || s.pages.y != 0)) out.framework.y = 0;
  }

  flick_velocity(v, in, out.vertical_dropped);
  return out;
}

void zoom_gesture(DocTab& tab, float factor, bool preconditions, bool over_view, std::optional<Point> pointer) {
  if (!std::isfinite(factor) || factor <= 0 || factor == 1.0f || !preconditions || !over_view) return;
  const float zoom = tab.zoom * factor;
  if (pointer) zoom_about(tab, zoom, pointer->x, pointer->y);
  else set_zoom(tab, zoom);
}

void arm_click_turn(ViewState& v, bool preconditions, bool full_screen, bool over_view, bool clicked,
                    bool default_tool, bool shift) {
  if (preconditions && full_screen && over_view && clicked && default_tool) v.click_turn = !shift;
  else v.click_turn.reset();
}

Point pan_update(ViewState& v, const PanInput& input) {
  v.pan_marker.reset();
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

void pan_feedback(const ViewState& v, ImDrawList* draw, ImU32 colour, float stroke_width) {
  if (v.middle_pan) {
    gfx::set_cursor(gfx::Cursor::Grabbing);
    return;
  }
  if (!v.pan_marker || !draw) return;
  const float x = v.pan_marker->x, y = v.pan_marker->y;
  draw->AddCircle(ImVec2(x, y), 13.0f, colour, 0, stroke_width);
  draw->AddCircleFilled(ImVec2(x, y), 2.0f, colour);
  draw->AddTriangleFilled(ImVec2(x - 4, y - 6), ImVec2(x + 4, y - 6), ImVec2(x, y - 10), colour);
  draw->AddTriangleFilled(ImVec2(x - 4, y + 6), ImVec2(x + 4, y + 6), ImVec2(x, y + 10), colour);
  gfx::set_cursor(gfx::Cursor::ResizeV);
}

}  // namespace quill::ui::view
