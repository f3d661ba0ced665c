#include <gtest/gtest.h>

#include <cmath>

#include "ui/canvas/edge_scroll.hpp"
#include "ui/view/view_input.hpp"

namespace quill::ui::view {
namespace {

TEST(ViewInput, WheelNotchesAccelerate) {
  DocTab tab;
  std::vector<float> amounts;
  for (int i = 0; i < 5; ++i) {
    const Point d = view_wheel(tab, {{0, -1}, false, true, {10, 10}, 10.0 + 0.05 * i});
    amounts.push_back(-d.y);
  }
  const std::vector<float> expected{40, 56, 72, 88, 104};
  ASSERT_EQ(amounts.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(amounts[i], expected[i], 1e-3) << i;

  // A pause of more than 0.3 s, or a reversal, starts again.
  EXPECT_NEAR(view_wheel(tab, {{0, -1}, false, true, {}, 11.0}).y, -40, 1e-3);
  EXPECT_NEAR(view_wheel(tab, {{0, 1}, false, true, {}, 11.05}).y, 40, 1e-3);
  // Within 0.3 s but slower than 0.08 s the streak drops by one.
  view_wheel(tab, {{0, 1}, false, true, {}, 11.10});  // streak 1
  EXPECT_NEAR(view_wheel(tab, {{0, 1}, false, true, {}, 11.30}).y, 40, 1e-3);  // back to 0
}

TEST(ViewInput, WheelSumsAreClamped) {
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
}

TEST(ViewInput, CtrlWheelZoomsAndOutsideNothingHappens) {
  DocTab tab;
  tab.zoom = 1;
  const Point d = view_wheel(tab, {{0, 1}, true, true, {50, 50}, 1});
  EXPECT_EQ(d.y, 0);
  EXPECT_NEAR(tab.zoom, 1.1f, 1e-5);
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::Custom);
  const Point none = view_wheel(tab, {{0, 1}, false, false, {50, 50}, 2});
  EXPECT_EQ(none.y, 0);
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
