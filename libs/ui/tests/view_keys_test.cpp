#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "ui/shell/view_keys.hpp"

namespace quill::ui::shell {
namespace {

struct ViewKeys : ::testing::Test {
  DocTab tab;
  InputLog log;
  void SetUp() override {
    tab.page_count = 10;
    tab.view.document_area = view::Rect{0, 0, 800, 700};
  }
  void press(int key, std::uint8_t mods = 0, ViewKeyFocus focus = {}) {
    log.clear();
    log.push(Key{key, true, false, mods});
    focus.ctrl_held = mods & kCtrl;
    handle_view_keys(tab, log, 1, focus);
  }
};

TEST_F(ViewKeys, ScrollAmounts) {
  press(GLFW_KEY_DOWN);
  EXPECT_EQ(tab.view.pending_scroll_amount, 40.0f);
  tab.view.pending_scroll_amount = 0;
  press(GLFW_KEY_PAGE_DOWN);
  EXPECT_EQ(tab.view.pending_scroll_amount, 660.0f);
  EXPECT_EQ(arrow_step(0), 20.0f);
  EXPECT_EQ(arrow_step(2), 80.0f);
  EXPECT_EQ(screen_step(50), 40.0f);
  // Another widget with the keys: the view takes none.
  tab.view.pending_scroll_amount = 0;
  press(GLFW_KEY_DOWN, 0, ViewKeyFocus{true});
  EXPECT_EQ(tab.view.pending_scroll_amount, 0.0f);
}

TEST_F(ViewKeys, HomeOnTheFirstPageAddsNoHistory) {
  press(GLFW_KEY_HOME);
  EXPECT_TRUE(tab.back_history.empty());
  ASSERT_TRUE(tab.scroll_request);
  EXPECT_EQ(tab.scroll_request->page, 0u);
  press(GLFW_KEY_END);
  EXPECT_EQ(tab.current_page, 9u);
  EXPECT_EQ(tab.back_history, (std::vector<std::uint32_t>{0}));
  press(GLFW_KEY_LEFT_BRACKET, kCtrl);
  EXPECT_EQ(tab.current_page, 0u);
  EXPECT_EQ(tab.forward_history, (std::vector<std::uint32_t>{9}));
  press(GLFW_KEY_RIGHT_BRACKET, kCtrl);
  EXPECT_EQ(tab.current_page, 9u);
}

TEST_F(ViewKeys, RotationBothWaysInOneFrameCancels) {
  tab.view_rotation = 270;
  press(GLFW_KEY_EQUAL, kCtrl | kShift);
  EXPECT_EQ(tab.view_rotation, 0);
  press(GLFW_KEY_MINUS, kCtrl | kShift);
  EXPECT_EQ(tab.view_rotation, 270);
  log.clear();
  log.push(Key{GLFW_KEY_EQUAL, true, false, kCtrl | kShift});
  log.push(Key{GLFW_KEY_MINUS, true, false, kCtrl | kShift});
  handle_view_keys(tab, log, 1, {});
  EXPECT_EQ(tab.view_rotation, 270);
}

TEST_F(ViewKeys, SpreadsAndGridZoom) {
  tab.two_page = true;
  tab.cover_page = true;
  tab.continuous = false;
  tab.current_page = 2;
  press(GLFW_KEY_PAGE_DOWN);
  EXPECT_EQ(tab.current_page, 3u);
  tab.current_page = 2;
  press(GLFW_KEY_LEFT);
  EXPECT_EQ(tab.current_page, 0u);
  tab.cover_page = false;
  tab.current_page = 5;
  EXPECT_EQ(next_page_or_spread(tab), 6u);
  EXPECT_EQ(previous_page_or_spread(tab), 2u);

  tab.organize_view = true;
  tab.grid_zoom = 0.8f;
  press(GLFW_KEY_EQUAL, kCtrl);
  EXPECT_FLOAT_EQ(tab.grid_zoom, 1.0f);
  press(GLFW_KEY_0, kCtrl);
  EXPECT_EQ(tab.grid_zoom, 1.0f);
}

}  // namespace
}  // namespace quill::ui::shell
