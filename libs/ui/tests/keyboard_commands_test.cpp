#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "test_files.hpp"
#include "ui/app.hpp"
#include "ui/shell/keyboard_commands.hpp"

namespace quill::ui::shell {
namespace {

using namespace testing;

TEST(KeyboardCommands, KeyNamesAndOrder) {
  EXPECT_EQ(glfw_key_for("O"), GLFW_KEY_O);
  EXPECT_EQ(glfw_key_for("3"), GLFW_KEY_3);
  EXPECT_EQ(glfw_key_for("["), GLFW_KEY_LEFT_BRACKET);
  EXPECT_EQ(glfw_key_for(","), GLFW_KEY_COMMA);
  EXPECT_EQ(glfw_key_for("Tab"), GLFW_KEY_TAB);
  EXPECT_EQ(glfw_key_for("+"), GLFW_KEY_EQUAL);
  EXPECT_EQ(glfw_key_for("F11"), GLFW_KEY_F11);
  EXPECT_FALSE(glfw_key_for("Nonsense"));
  // Most modifiers first; equal counts keep the table's order.
  const auto& order = shortcut_order();
  ASSERT_FALSE(order.empty());
  auto count = [](const engine::CommandSpec* s) {
    return int(s->shortcut->command) + int(s->shortcut->shift) + int(s->shortcut->ctrl);
  };
  for (std::size_t i = 1; i < order.size(); ++i) {
    EXPECT_GE(count(order[i - 1]), count(order[i]));
    if (count(order[i - 1]) == count(order[i])) {
      EXPECT_LT(order[i - 1], order[i]);
    }
  }
}

TEST(KeyboardCommands, ExactModifiersAndPlus) {
  InputLog log;
  log.push(Key{GLFW_KEY_Z, true, false, kCtrl | kShift});
  EXPECT_FALSE(consume_shortcut(log, {"Z", true, false, false}));
  EXPECT_TRUE(consume_shortcut(log, {"Z", true, true, false}));
  EXPECT_FALSE(consume_shortcut(log, {"Z", true, true, false}));  // consumed once
  log.clear();
  log.push(Key{GLFW_KEY_Z, true, false, kCtrl | kAlt});
  EXPECT_FALSE(consume_shortcut(log, {"Z", true, false, false}));
  log.clear();
  log.push(Key{GLFW_KEY_EQUAL, true, false, kCtrl | kShift});
  log.push(Key{GLFW_KEY_KP_ADD, true, false, kCtrl});
  EXPECT_TRUE(consume_shortcut(log, {"+", true, false, false}));
  EXPECT_TRUE(consume_shortcut(log, {"+", true, false, false}));
}

class KeyboardApp : public ::testing::Test {
 protected:
  TempFolder tmp;
  App app;
  InputLog log;
  void SetUp() override {
    const fs::path file = tmp.path / "d.pdf";
    fs::copy_file(kSample, file);
    ASSERT_EQ(app.open_path(file.string()), OpenOutcome::Opened);
  }
  void keys(std::vector<Key> events, bool typing = false) {
    log.clear();
    for (Key& k : events) log.push(k);
    keyboard_commands_step(app, log, typing);
  }
};

TEST_F(KeyboardApp, CtrlShiftZRunsRedoBesideCtrlZ) {
  keys({Key{GLFW_KEY_Z, true, false, kCtrl | kShift}});
  EXPECT_TRUE(log.events()[0].consumed);
  EXPECT_EQ(app.status.text, "Nothing to redo");
  keys({Key{GLFW_KEY_Z, true, false, kCtrl}});
  EXPECT_EQ(app.status.text, "Nothing to undo");
  // Undo and redo don't work while a text field has the keys.
  app.status.text.clear();
  keys({Key{GLFW_KEY_Z, true, false, kCtrl}}, true);
  EXPECT_FALSE(log.events()[0].consumed);
  EXPECT_TRUE(app.status.text.empty());
}

TEST_F(KeyboardApp, ToolKeysAndTheSpaceHeldHand) {
  keys({Key{GLFW_KEY_H, true, false, 0}});
  EXPECT_EQ(app.quick_tool.kind, QuickToolKind::Hand);
  keys({Key{GLFW_KEY_V, true, false, 0}});
  EXPECT_EQ(app.quick_tool.kind, QuickToolKind::Select);
  keys({Key{GLFW_KEY_SPACE, true, false, 0}});
  EXPECT_EQ(app.quick_tool.kind, QuickToolKind::Hand);
  keys({});
  EXPECT_EQ(app.quick_tool.kind, QuickToolKind::Hand);  // still held
  keys({Key{GLFW_KEY_SPACE, false, false, 0}});
  EXPECT_EQ(app.quick_tool.kind, QuickToolKind::Select);
  // H while Space is held keeps the hand after release.
  keys({Key{GLFW_KEY_SPACE, true, false, 0}});
  keys({Key{GLFW_KEY_H, true, false, 0}});
  keys({Key{GLFW_KEY_SPACE, false, false, 0}});
  EXPECT_EQ(app.quick_tool.kind, QuickToolKind::Hand);
  // Tool letters need no modifiers and no text field.
  keys({Key{GLFW_KEY_V, true, false, 0}}, true);
  EXPECT_EQ(app.quick_tool.kind, QuickToolKind::Hand);
}

}  // namespace
}  // namespace quill::ui::shell
