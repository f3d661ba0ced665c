#include <gtest/gtest.h>

#include <cmath>

#include "ui/canvas/edge_scroll.hpp"
#include "ui/gfx/cursors.hpp"
#include "ui/view/view_input.hpp"

namespace quill::ui::view {
namespace {

// The frame's scrolling of one set of events ("scroll by" sense).
Point scroll_of(DocTab& tab, std::vector<WheelEvent> events, double now, bool over = true) {
  WheelFrameInput in;
  in.events = events;
  in.over_area = over;
  in.now = now;
  in.window_height = 800;
  const WheelFrame f = wheel_frame(tab, in);
  return {f.wheel.x + f.points.x + f.framework.x, f.wheel.y + f.points.y + f.framework.y};
}

WheelEvent lines(float dy) { return {WheelUnit::Lines, 0, dy}; }
WheelEvent points(float dy, WheelPhase phase = WheelPhase::Move) { return {WheelUnit::Points, 0, dy, phase}; }

TEST(ViewInput, WheelNotchesAccelerate) {
  DocTab tab;
  std::vector<float> amounts;
  for (int i = 0; i < 5; ++i) amounts.push_back(-scroll_of(tab, {lines(-1)}, 10.0 + 0.05 * i).y);
  const std::vector<float> expected{40, 56, 72, 88, 104};
  ASSERT_EQ(amounts.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(amounts[i], expected[i], 1e-3) << i;

  // A pause of more than 0.3 s, or a reversal, starts again.
  EXPECT_NEAR(scroll_of(tab, {lines(-1)}, 11.0).y, -40, 1e-3);
  EXPECT_NEAR(scroll_of(tab, {lines(1)}, 11.05).y, 40, 1e-3);
  // Within 0.3 s but slower than 0.08 s the streak drops by one.
  scroll_of(tab, {lines(1)}, 11.10);  // streak 1
  EXPECT_NEAR(scroll_of(tab, {lines(1)}, 11.30).y, 40, 1e-3);  // back to 0
}

TEST(ViewInput, WheelSumsUnitsAndModifiers) {
  EXPECT_EQ(wheel_line_amount(500), 400);  // ten lines
  EXPECT_EQ(wheel_line_amount(-500), -400);
  EXPECT_EQ(wheel_line_amount(NAN), 0);
  EXPECT_EQ(wheel_line_amount(1, 0), 40);  // no line height of its own: 40
  WheelAxis axis;
  axis.last_time = 5;
  EXPECT_EQ(wheel_extra(axis, 40, 4), 0);  // the clock went back: reset
  EXPECT_EQ(axis.streak, 0u);
  EXPECT_EQ(axis.last_time, 4);
  // The streak stops at 17.
  WheelAxis fast;
  float extra = 0;
  for (int i = 0; i < 30; ++i) extra = wheel_extra(fast, 40, 1.0 + 0.01 * i);
  EXPECT_EQ(fast.streak, 17u);
  EXPECT_NEAR(extra, 40 * (6 - 1), 1e-3);  // the factor stops at 6

  DocTab tab;
  EXPECT_NEAR(scroll_of(tab, {lines(-500)}, 1).y, -400, 1e-3);  // 500 lines count as ten
  // Ctrl belongs to the zoom; nothing scrolls outside the area.
  EXPECT_EQ(scroll_of(tab, {{WheelUnit::Lines, 0, 1, WheelPhase::Move, true}}, 5).y, 0);
  EXPECT_EQ(scroll_of(tab, {lines(1)}, 6, false).y, 0);
  // Shift turns the movement sideways.
  const Point side = scroll_of(tab, {{WheelUnit::Lines, 0, -1, WheelPhase::Move, false, true}}, 7);
  EXPECT_NEAR(side.x, -40, 1e-3);
  EXPECT_EQ(side.y, 0);
  // Touchpad points go through as they are; a page is the window's height.
  EXPECT_NEAR(scroll_of(tab, {points(-12.5f)}, 8).y, -12.5f, 1e-4);
  EXPECT_NEAR(scroll_of(tab, {{WheelUnit::Pages, 0, -1}}, 9).y, -800, 1e-3);
}

TEST(ViewInput, ZoomGestureAndClickTurn) {
  DocTab tab;
  tab.zoom = 1;
  for (float f : {1.0f, 0.0f, -2.0f, NAN}) {
    zoom_gesture(tab, f, true, true, Point{50, 50});
    EXPECT_EQ(tab.zoom, 1.0f) << f;
  }
  zoom_gesture(tab, 1.1f, false, true, Point{50, 50});  // a dialog is open
  EXPECT_EQ(tab.zoom, 1.0f);
  zoom_gesture(tab, 1.1f, true, true, Point{50, 50});
  EXPECT_NEAR(tab.zoom, 1.1f, 1e-5);
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::Custom);

  ViewState v;
  arm_click_turn(v, true, true, true, true, true, false);
  EXPECT_EQ(v.click_turn, std::optional<bool>(true));
  arm_click_turn(v, true, true, true, true, true, true);
  EXPECT_EQ(v.click_turn, std::optional<bool>(false));
  arm_click_turn(v, true, true, true, true, false, false);  // another tool
  EXPECT_FALSE(v.click_turn);
  arm_click_turn(v, true, false, true, true, true, false);  // not full screen
  EXPECT_FALSE(v.click_turn);
}

// A five-page document shown one page at a time.
DocTab single_pages() {
  DocTab tab;
  tab.page_count = 5;
  tab.continuous = false;
  tab.two_page = false;
  return tab;
}

WheelFrame flip_frame(DocTab& tab, std::vector<WheelEvent> events, double now, bool fits) {
  WheelFrameInput in;
  in.events = events;
  in.over_area = true;
  in.spread_fits = fits;
  in.now = now;
  return wheel_frame(tab, in);
}

TEST(WheelFlip, EveryMouseNotchTurnsOnePage) {
  DocTab tab = single_pages();
  for (int i = 0; i < 3; ++i) {
    const WheelFrame f = flip_frame(tab, {lines(-1)}, 1.0 + 0.05 * i, true);
    EXPECT_TRUE(f.flip_mode);
    EXPECT_EQ(f.wheel.y + f.framework.y, 0);  // the page does not scroll as well
    EXPECT_EQ(tab.current_page, std::uint32_t(i + 1));
    EXPECT_EQ(tab.view.wheel_flip.state, kFlipStateFresh);
  }
  flip_frame(tab, {lines(1)}, 1.2, true);
  EXPECT_EQ(tab.current_page, 2u);
  // Ctrl belongs to the zoom and turns nothing.
  flip_frame(tab, {{WheelUnit::Lines, 0, -1, WheelPhase::Move, true}}, 1.3, true);
  EXPECT_EQ(tab.current_page, 2u);
}

TEST(WheelFlip, ATouchpadSwipeTurnsAtMostOnePage) {
  DocTab tab = single_pages();
  double t = 1;
  flip_frame(tab, {points(0, WheelPhase::Start)}, t, true);
  for (int i = 0; i < 20; ++i) flip_frame(tab, {points(-6)}, t += 0.016, true);
  EXPECT_EQ(tab.current_page, 1u);
  flip_frame(tab, {points(0, WheelPhase::End)}, t += 0.016, true);
  // A second swipe long after the first turns once more.
  t += 2;
  flip_frame(tab, {points(0, WheelPhase::Start)}, t, true);
  for (int i = 0; i < 20; ++i) flip_frame(tab, {points(-6)}, t += 0.016, true);
  EXPECT_EQ(tab.current_page, 2u);
}

TEST(WheelFlip, StateMachineDetails) {
  WheelFlip f;
  EXPECT_EQ(wheel_flip(f, WheelUnit::Lines, -1, WheelPhase::Move, NAN, true, false), kFlipNone);
  // Not allowed: no turn, and the mark blocks the rest of the gesture.
  EXPECT_EQ(wheel_flip(f, WheelUnit::Points, 0, WheelPhase::Start, 1.0, true, false), kFlipNone);
  EXPECT_EQ(wheel_flip(f, WheelUnit::Points, -50, WheelPhase::Move, 1.01, false, true), kFlipNone);
  EXPECT_TRUE(f.blocked);
  EXPECT_EQ(wheel_flip(f, WheelUnit::Points, -50, WheelPhase::Move, 1.02, true, true), kFlipNone);
  // Gestures chained within 0.1 s keep the block; later ones start over.
  wheel_flip(f, WheelUnit::Points, 0, WheelPhase::End, 1.03, true, true);
  EXPECT_TRUE(f.gesture_open);
  wheel_flip(f, WheelUnit::Points, 0, WheelPhase::Start, 1.08, true, true);
  EXPECT_EQ(f.state, 1);
  EXPECT_TRUE(f.blocked);
  wheel_flip(f, WheelUnit::Points, 0, WheelPhase::End, 1.09, true, true);
  EXPECT_FALSE(f.gesture_open);  // state 1 ends without an open gesture
  wheel_flip(f, WheelUnit::Points, 0, WheelPhase::Start, 1.5, true, true);
  EXPECT_EQ(f.state, 0);
  EXPECT_FALSE(f.blocked);
  // The other way round turns after 40 points, then that way is ignored.
  EXPECT_EQ(wheel_flip(f, WheelUnit::Points, 30, WheelPhase::Move, 1.51, true, false), kFlipNone);
  EXPECT_EQ(wheel_flip(f, WheelUnit::Points, 30, WheelPhase::Move, 1.52, true, false), kFlipBack);
  EXPECT_EQ(wheel_flip(f, WheelUnit::Points, 60, WheelPhase::Move, 1.53, true, false), kFlipNone);
  // A fresh small touchpad step is no flip; a big one after a pause is.
  WheelFlip g;
  EXPECT_EQ(wheel_flip(g, WheelUnit::Points, -7, WheelPhase::Move, 5.0, true, false), kFlipNone);
  EXPECT_EQ(wheel_flip(g, WheelUnit::Points, -9, WheelPhase::Move, 6.5, true, false), kFlipForward);
}

TEST(WheelFlip, AScrolledPageTurnsAtItsEdges) {
  DocTab tab = single_pages();
  tab.current_page = 2;
  tab.view.first_shown_page = 2;
  // In the middle of a tall page the wheel scrolls.
  tab.view.at_top = 0;
  tab.view.at_bottom = 0;
  WheelFrame f = flip_frame(tab, {lines(-1)}, 1.0, false);
  EXPECT_FALSE(f.flip_mode);
  EXPECT_EQ(tab.current_page, 2u);
  EXPECT_NEAR(f.framework.y, -40, 1e-3);
  // At the bottom, down turns to the next page shown from its top.
  tab.view.at_bottom = 1;
  f = flip_frame(tab, {lines(-1)}, 3.0, false);
  EXPECT_TRUE(f.flipped);
  EXPECT_EQ(tab.current_page, 3u);
  EXPECT_EQ(tab.view.at_top, 2);  // the edges are measured again
  ASSERT_TRUE(tab.scroll_request);
  EXPECT_EQ(tab.scroll_request->offset, 0.0f);
  // At the top, up turns back to the previous page shown from its bottom.
  tab.scroll_request.reset();
  tab.view.first_shown_page = 3;
  tab.view.at_top = 1;
  tab.view.at_bottom = 0;
  f = flip_frame(tab, {lines(1)}, 5.0, false);
  EXPECT_EQ(tab.current_page, 2u);
  ASSERT_TRUE(tab.scroll_request);
  EXPECT_EQ(tab.scroll_request->offset, 1.0f);
  // Not while a scroll request waits.
  tab.view.first_shown_page = 2;
  tab.view.at_top = 1;
  f = flip_frame(tab, {lines(1)}, 7.0, false);
  EXPECT_EQ(tab.current_page, 2u);
}

TEST(Flick, VelocityFromTheLastTenthOfASecond) {
  auto swipe = [](DocTab& tab, double end_gap, bool animations = true) {
    WheelFrameInput in;
    in.over_area = true;
    in.animation_effects = animations;
    double t = 10;
    std::vector<WheelEvent> start{points(-10, WheelPhase::Start)};
    in.events = start;
    in.now = t;
    wheel_frame(tab, in);
    std::vector<WheelEvent> move{points(-10)};
    for (int i = 0; i < 4; ++i) {
      in.events = move;
      in.now = t += 0.01;
      wheel_frame(tab, in);
    }
    std::vector<WheelEvent> end{points(0, WheelPhase::End)};
    in.events = end;
    in.now = t + end_gap;
    wheel_frame(tab, in);
  };
  DocTab tab;
  swipe(tab, 0.01);
  // Four movements of 10 after the oldest over 0.04 s: 1000 points a second.
  EXPECT_NEAR(tab.view.flick_velocity.y, -1000, 1);
  EXPECT_TRUE(tab.view.flick_over_view);
  EXPECT_TRUE(tab.view.flick_samples.samples.empty());
  DocTab late;
  swipe(late, 0.06);  // the newest movement is too old
  EXPECT_EQ(late.view.flick_velocity.y, 0);
  DocTab off;
  swipe(off, 0.01, false);
  EXPECT_EQ(off.view.flick_velocity.y, 0);
  // Fast swipes are capped at 8000 points a second.
  DocTab fast;
  WheelFrameInput in;
  in.over_area = true;
  std::vector<WheelEvent> a{points(-200, WheelPhase::Start)}, b{points(-200)}, c{points(0, WheelPhase::End)};
  in.events = a;
  in.now = 1;
  wheel_frame(fast, in);
  in.events = b;
  in.now = 1.01;
  wheel_frame(fast, in);
  in.events = c;
  in.now = 1.02;
  wheel_frame(fast, in);
  EXPECT_NEAR(std::hypot(fast.view.flick_velocity.x, fast.view.flick_velocity.y), 8000, 1);
}

}  // namespace
}  // namespace quill::ui::view

namespace quill::ui::view {
namespace {

TEST(ViewInput, MiddlePanFollowsThePointerWhileHeld) {
  ViewState v;
  PanInput in;
  in.middle_press = Point{100, 100};
  in.press_on_view = true;
  in.middle_held = true;
  in.pointer = Point{100, 100};
  EXPECT_EQ(pan_update(v, in).y, 0);
  EXPECT_TRUE(v.middle_pan);
  in.middle_press.reset();
  in.pointer = Point{110, 130};
  const Point d = pan_update(v, in);
  EXPECT_EQ(d.x, 10);
  EXPECT_EQ(d.y, 30);
  // Released: the last movement, then no pan.
  in.middle_held = false;
  in.middle_released = true;
  in.pointer = Point{110, 140};
  EXPECT_EQ(pan_update(v, in).y, 10);
  EXPECT_FALSE(v.middle_pan);
  // A press off the view, or with a text field taking the keys, starts nothing.
  ViewState w;
  PanInput off = in;
  off.middle_press = Point{5, 5};
  off.press_on_view = false;
  off.middle_held = true;
  pan_update(w, off);
  EXPECT_FALSE(w.middle_pan);
  off.press_on_view = true;
  off.keyboard_focus = true;
  pan_update(w, off);
  EXPECT_FALSE(w.middle_pan);
  // Focus loss ends the pan.
  off.keyboard_focus = false;
  pan_update(w, off);
  EXPECT_TRUE(w.middle_pan);
  off.window_focused = false;
  pan_update(w, off);
  EXPECT_FALSE(w.middle_pan);
}

}  // namespace
}  // namespace quill::ui::view

namespace quill::ui::canvas {
namespace {

TEST(EdgeScroll, AmountsNearTheEdges) {
  // 20 points above the bottom: 10 into the band, a 1/60 s frame.
  EXPECT_NEAR(edge_scroll_amount(0, 600, 580, 1.0f / 60), -20 * 10 / 60.0f, 1e-4);
  EXPECT_NEAR(edge_scroll_amount(0, 600, 580, 0.1f), -10, 1e-4);  // the step counts as 0.05 s
  EXPECT_NEAR(edge_scroll_amount(0, 600, 10, 0.05f), 20, 1e-4);    // near the top: towards the start
  EXPECT_EQ(edge_scroll_amount(0, 600, 300, 0.05f), 0);
  EXPECT_EQ(edge_scroll_amount(0, 110, 100, 0.05f), 0);             // a view lower than 120 points
  EXPECT_EQ(edge_scroll_amount(0, 600, NAN, 0.05f), 0);
}

}  // namespace
}  // namespace quill::ui::canvas

namespace quill::ui::view {
namespace {

// One ImGui frame without a window around `body`.
template <class F>
void in_frame(F&& body) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(400, 300);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  ImGui::NewFrame();
  ImGui::Begin("host");
  body();
  ImGui::End();
  ImGui::Render();
  ImGui::DestroyContext(context);
}

TEST(PanFeedback, MarkerAndCursors) {
  in_frame([] {
    ViewState v;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const int before = draw->VtxBuffer.Size;
    pan_feedback(v, draw, IM_COL32_BLACK, 1);
    EXPECT_EQ(draw->VtxBuffer.Size, before);  // no marker, no pan: nothing
    EXPECT_EQ(gfx::frame_cursor(), gfx::Cursor::Arrow);
    v.pan_marker = Point{100, 100};
    pan_feedback(v, draw, IM_COL32_BLACK, 1);
    EXPECT_GT(draw->VtxBuffer.Size, before);
    EXPECT_EQ(gfx::frame_cursor(), gfx::Cursor::ResizeV);
    v.middle_pan = true;
    pan_feedback(v, draw, IM_COL32_BLACK, 1);
    EXPECT_EQ(gfx::frame_cursor(), gfx::Cursor::Grabbing);
    // Every pan update clears the marker.
    pan_update(v, PanInput{});
    EXPECT_FALSE(v.pan_marker);
  });
}

TEST(Cursors, ImGuiShapesAndDrawnImages) {
  EXPECT_EQ(gfx::cursor_from_imgui(ImGuiMouseCursor_TextInput), gfx::Cursor::Text);
  EXPECT_EQ(gfx::cursor_from_imgui(ImGuiMouseCursor_ResizeAll), gfx::Cursor::Move);
  EXPECT_EQ(gfx::cursor_from_imgui(ImGuiMouseCursor_NotAllowed), gfx::Cursor::NotAllowed);
  EXPECT_EQ(gfx::cursor_from_imgui(ImGuiMouseCursor_None), gfx::Cursor::Hidden);
  EXPECT_TRUE(gfx::cursor_image(gfx::Cursor::Text).empty());  // GLFW has it
  for (gfx::Cursor c : {gfx::Cursor::Move, gfx::Cursor::Grab, gfx::Cursor::Grabbing, gfx::Cursor::ResizeNESW,
                        gfx::Cursor::ResizeNWSE, gfx::Cursor::NotAllowed}) {
    const std::vector<std::uint8_t> rgba = gfx::cursor_image(c);
    ASSERT_EQ(rgba.size(), std::size_t(gfx::kCursorImageSide * gfx::kCursorImageSide * 4));
    int ink = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) ink += rgba[i + 3] == 255 && rgba[i] == 0;
    EXPECT_GT(ink, 20) << int(c);
  }
  // A cursor asked for in an earlier frame no longer counts.
  in_frame([] {
    gfx::set_cursor(gfx::Cursor::Crosshair);
    EXPECT_EQ(gfx::frame_cursor(), gfx::Cursor::Crosshair);
    ImGui::End();
    ImGui::Render();
    ImGui::NewFrame();
    ImGui::Begin("host");
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    EXPECT_EQ(gfx::frame_cursor(), gfx::Cursor::Hand);
  });
}

}  // namespace
}  // namespace quill::ui::view
