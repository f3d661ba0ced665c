#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "test_files.hpp"
#include "ui/app.hpp"
#include "ui/shell/quit_keys.hpp"

namespace quill::ui {
namespace {

using namespace testing;
using shell::Key;

TEST(QuitKeys, ShortcutAndPromptTable) {
  EXPECT_TRUE(shell::is_quit_shortcut({GLFW_KEY_Q, true, false, shell::kCtrl}));
  EXPECT_FALSE(shell::is_quit_shortcut({GLFW_KEY_Q, true, false, shell::kCtrl | shell::kShift}));
  EXPECT_FALSE(shell::is_quit_shortcut({GLFW_KEY_Q, true, false, shell::kCtrl | shell::kAlt}));
  EXPECT_FALSE(shell::is_quit_shortcut({GLFW_KEY_Q, false, false, shell::kCtrl}));

  struct Case {
    int key;
    std::uint8_t mods;
    int focus;
    int new_focus;
    std::optional<shell::QuitChoice> choice;
  };
  using C = shell::QuitChoice;
  const Case cases[] = {
      {GLFW_KEY_ENTER, 0, 2, 2, C::Save},         {GLFW_KEY_SPACE, 0, 0, 0, C::DontSave},
      {GLFW_KEY_ESCAPE, 0, 2, 2, C::Cancel},      {GLFW_KEY_D, shell::kCtrl, 2, 2, C::DontSave},
      {GLFW_KEY_D, shell::kAlt, 1, 1, C::DontSave}, {GLFW_KEY_N, shell::kAlt, 1, 1, C::DontSave},
      {GLFW_KEY_TAB, 0, 2, 0, std::nullopt},      {GLFW_KEY_TAB, shell::kShift, 0, 2, std::nullopt},
      {GLFW_KEY_LEFT, 0, 0, 0, std::nullopt},     {GLFW_KEY_UP, 0, 2, 1, std::nullopt},
      {GLFW_KEY_RIGHT, 0, 2, 2, std::nullopt},    {GLFW_KEY_DOWN, 0, 0, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto step = shell::quit_prompt_key({c.key, true, false, c.mods}, c.focus);
    EXPECT_TRUE(step.handled) << c.key;
    EXPECT_EQ(step.focus, c.new_focus) << c.key;
    EXPECT_EQ(step.choice, c.choice) << c.key;
  }
  EXPECT_FALSE(shell::quit_prompt_key({GLFW_KEY_D, true, false, 0}, 2).handled);
  EXPECT_FALSE(shell::quit_prompt_key({GLFW_KEY_A, true, false, 0}, 2).handled);
}

class QuitAndClose : public ::testing::Test {
 protected:
  TempFolder tmp;
  App app;
  shell::InputLog log;
  shell::FrameContext frame;
  void SetUp() override { frame.input = &log; }
  void open_copy(bool modified) {
    const fs::path file = tmp.path / ("d" + std::to_string(app.tabs.size()) + ".pdf");
    fs::copy_file(kSample, file);
    ASSERT_EQ(app.open_path(file.string()), OpenOutcome::Opened);
    app.session.find(app.tabs.back().document_id)->modified = modified;
  }
  void press(int key, std::uint8_t mods) {
    log.clear();
    log.push(Key{key, true, false, mods});
    app.quit_step(frame);
  }
};

TEST_F(QuitAndClose, WindowCloseWithUnsavedChangesShowsThePrompt) {
  open_copy(true);
  EXPECT_FALSE(app.close_requested());
  ASSERT_TRUE(app.pending_close);
  EXPECT_TRUE(app.pending_close->quit);
  EXPECT_EQ(app.tabs.size(), 1u);
  press(GLFW_KEY_D, shell::kCtrl);  // Don't save
  EXPECT_TRUE(log.events()[0].consumed);
  EXPECT_TRUE(app.tabs.empty());
  EXPECT_TRUE(app.close_window_requested);
  EXPECT_TRUE(app.quitting);
  EXPECT_TRUE(app.close_requested());
}

TEST_F(QuitAndClose, CtrlQ) {
  open_copy(true);
  press(GLFW_KEY_Q, shell::kCtrl | shell::kShift);
  EXPECT_FALSE(app.pending_close);
  press(GLFW_KEY_Q, shell::kCtrl | shell::kAlt);
  EXPECT_FALSE(app.pending_close);
  press(GLFW_KEY_Q, shell::kCtrl);
  ASSERT_TRUE(app.pending_close);
  EXPECT_TRUE(app.unsaved_flag->load());
  EXPECT_FALSE(app.close_window_requested);
  press(GLFW_KEY_ESCAPE, 0);  // Cancel keeps everything
  EXPECT_FALSE(app.pending_close);
  EXPECT_EQ(app.tabs.size(), 1u);
  app.session.find(app.tabs[0].document_id)->modified = false;
  press(GLFW_KEY_Q, shell::kCtrl);
  EXPECT_TRUE(app.close_window_requested);
  EXPECT_TRUE(app.quitting);
  EXPECT_FALSE(app.unsaved_flag->load());
}

TEST_F(QuitAndClose, NothingUnsavedCloses) {
  open_copy(false);
  EXPECT_TRUE(app.close_requested());
  EXPECT_FALSE(app.pending_close);
}

}  // namespace
}  // namespace quill::ui
