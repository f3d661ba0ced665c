#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "ui/app.hpp"
#include "ui/chrome/commands.hpp"
#include "ui/chrome/full_screen.hpp"

namespace quill::ui {
namespace {

TEST(FullScreen, EnteringTwiceAndLeavingOnceRestoresTheFirstView) {
  App app;
  engine::OpenDocument document;
  document.id = 1;
  app.session.documents.push_back(std::move(document));
  app.tabs.resize(1);
  app.active_tab = 0;
  DocTab& tab = app.tabs[0];
  tab.document_id = 1;
  tab.page_count = 10;
  tab.current_page = 4;
  tab.two_page = true;
  tab.continuous = true;
  tab.zoom = 1.5f;
  tab.zoom_kind = TabZoomKind::Custom;
  tab.text_selection = TextSelection{4, 0, 2};
  app.quick_tool = QuickTool{QuickToolKind::Comment, 3};

  app.command_handler = chrome::dispatch_command;
  app.run_command_guarded("view.full_screen");
  EXPECT_TRUE(app.full_screen);
  EXPECT_EQ(app.quick_tool.kind, QuickToolKind::Select);
  EXPECT_EQ(app.quick_tool.parameter, 3);  // only the kind changes
  EXPECT_TRUE(tab.two_page);
  EXPECT_FALSE(tab.continuous);
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::FitPage);
  EXPECT_FALSE(tab.text_selection);
  EXPECT_EQ(tab.scroll_request, (ScrollRequest{4, 0}));

  tab.zoom = 3;  // changed while in full screen
  app.set_full_screen(true);
  app.tabs.emplace_back();  // opened during full screen
  app.tabs[1].zoom = 2;
  app.tabs[1].continuous = false;
  app.run_command_guarded("view.full_screen");
  EXPECT_FALSE(app.full_screen);
  DocTab& first = app.tabs[0];
  EXPECT_FLOAT_EQ(first.zoom, 1.5f);
  EXPECT_EQ(first.zoom_kind, TabZoomKind::Custom);
  EXPECT_TRUE(first.two_page);
  EXPECT_TRUE(first.continuous);
  EXPECT_FALSE(first.view.full_screen_saved);
  EXPECT_EQ(app.quick_tool, (QuickTool{QuickToolKind::Comment, 3}));
  EXPECT_FLOAT_EQ(app.tabs[1].zoom, 2);
  EXPECT_FALSE(app.tabs[1].continuous);
}

shell::Key press(int key, std::uint8_t modifiers = 0) { return shell::Key{key, true, false, modifiers}; }

TEST(ArrowNudge, StepsConsumptionAndModifiers) {
  struct Case {
    std::vector<shell::Key> keys;
    std::array<float, 2> offset;
  };
  const Case cases[] = {
      {{press(GLFW_KEY_RIGHT, shell::kShift), press(GLFW_KEY_LEFT)}, {9, 0}},
      {{press(GLFW_KEY_DOWN), press(GLFW_KEY_DOWN), press(GLFW_KEY_UP, shell::kShift)}, {0, -9}},
      {{press(GLFW_KEY_RIGHT, shell::kCtrl), press(GLFW_KEY_LEFT, shell::kSuper | shell::kShift)}, {0, 0}},
      {{shell::Key{GLFW_KEY_RIGHT, false, false, 0}}, {0, 0}},  // a release
  };
  for (const Case& c : cases) {
    shell::InputLog log;
    for (const shell::Key& k : c.keys) log.push(k);
    std::array<float, 2> offset{};
    input::arrow_nudge(log, offset);
    EXPECT_EQ(offset, c.offset);
  }
  shell::InputLog log;
  log.push(press(GLFW_KEY_RIGHT));
  log.push(press(GLFW_KEY_RIGHT, shell::kCtrl));
  std::array<float, 2> offset{};
  input::arrow_nudge(log, offset);
  EXPECT_TRUE(log.events()[0].consumed);
  EXPECT_FALSE(log.events()[1].consumed);  // left for the page view
}

}  // namespace
}  // namespace quill::ui
