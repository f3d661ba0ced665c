#pragma once
// The view's own input: wheel page flipping, wheel sums with their
// acceleration, the touchpad flick velocity, the zoom gesture, the full-screen
// click turn and the middle-button pan. Runs before the pages are drawn, on
// the interface thread; the amounts go to the page drawing.

#include <optional>

#include <imgui.h>
#include <span>

#include "ui/tabs/doc_tab.hpp"
#include "ui/view/geometry.hpp"
#include "ui/view/view_state.hpp"
#include "ui/view/wheel_flip.hpp"

namespace quill::ui::view {

inline constexpr float kWheelLineHeight = 40.0f;
inline constexpr float kWheelMaxLines = 10.0f;
inline constexpr float kWheelMaxAmount = 8192.0f;
inline constexpr double kWheelStreakSeconds = 0.08;
inline constexpr double kWheelResetSeconds = 0.3;
inline constexpr std::int32_t kWheelMaxStreak = 17;
inline constexpr double kWheelActivity = 0.25;
inline constexpr double kFlickWindow = 0.1;
inline constexpr double kFlickNewest = 0.05;
inline constexpr float kFlickMinSpeed = 150.0f;
inline constexpr float kFlickMaxSpeed = 8000.0f;

// The accelerated extra of a line sum L (points) at time `now`.
float wheel_extra(WheelAxis& axis, float line_sum, double now);

// One wheel event's line movement as points of scrolling ("scroll by":
// positive moves the content towards its start).
float wheel_line_amount(float lines, float line_height = kWheelLineHeight);

// One wheel event of the frame, in the view's terms.
struct WheelEvent {
  WheelUnit unit = WheelUnit::Lines;
  float dx = 0, dy = 0;  // up and left positive
  WheelPhase phase = WheelPhase::Move;
  bool ctrl = false, shift = false, command = false;
};

struct WheelFrameInput {
  std::span<const WheelEvent> events;
  bool over_area = false;        // the pointer is over the document area, on the view's layer
  bool interactive = true;
  bool pan_busy = false;         // a middle-button pan is involved this frame
  bool spread_fits = false;      // without continuous scrolling: the current spread fits the view
  bool shift_held = false;
  bool window_focused = true;
  bool animation_effects = true;
  bool framework_scrolling = false;  // the framework's own wheel scrolling is still moving
  float line_height = kWheelLineHeight;  // the framework's line step, from the scroll-speed setting
  float window_height = 0;
  double now = 0;
};

// What the wheel does to the view this frame ("scroll by" amounts).
struct WheelFrame {
  Point wheel;      // accelerated line and page amounts the view applies itself
  Point points;     // point-unit (touchpad) amounts
  Point framework;  // the plain line amounts a framework scroll area would apply
  bool flip_mode = false;
  bool vertical_dropped = false;
  bool flipped = false;
};

// Page flipping, sums, acceleration and the flick velocity of the frame's
// wheel events. Ctrl and command events are left to the zoom gesture.
WheelFrame wheel_frame(DocTab& tab, const WheelFrameInput& input);

// The frame's zoom gesture: zoom × factor about the pointer (custom zoom).
// Nothing for a factor of 1, 0, a negative or not finite one, or without the
// preconditions (no dialog, prompt or palette, window focused).
void zoom_gesture(DocTab& tab, float factor, bool preconditions, bool over_view, std::optional<Point> pointer);

// In full-screen mode a completed primary click on the view with the default
// tool arms a page turn: back with Shift, else forward.
void arm_click_turn(ViewState& view, bool preconditions, bool full_screen, bool over_view, bool clicked,
                    bool default_tool, bool shift);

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

// After the pages: the grabbing hand while a pan is active; otherwise the
// pan marker, when one was set, with the vertical-resize cursor.
void pan_feedback(const ViewState& view, ImDrawList* draw, ImU32 colour, float stroke_width);

}  // namespace quill::ui::view
