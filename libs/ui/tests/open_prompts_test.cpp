#include "ui/tabs/open_prompts.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

#include "chrome_frames.hpp"
#include "test_files.hpp"
#include "ui/app.hpp"

namespace quill::ui {
namespace {

using namespace testing;

constexpr int kEnterKey = 1, kEscapeKey = 2;

// Frames that draw the prompts inside a full-screen window, as the
// application does, with typed characters and Enter / Escape injected.
struct PromptFrames {
  HeadlessFrames frames;
  std::vector<tabs::DrawnButton> buttons;
  PromptFrames() {
    ImGui::SetCurrentContext(frames.context());
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Enter] = kEnterKey;
    io.KeyMap[ImGuiKey_Escape] = kEscapeKey;
  }
  void frame(App& app, float x = -1, float y = -1, bool down = false) {
    frames.frame(x, y, down, [&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
      ImGui::Begin("main", nullptr, ImGuiWindowFlags_NoDecoration);
      auto password = tabs::password_prompt(app);
      auto overwrite = tabs::overwrite_prompt(app);
      auto save = tabs::save_prompt(app);
      buttons = !password.empty() ? password : !overwrite.empty() ? overwrite : save;
      ImGui::End();
    });
  }
  void type(App& app, std::string_view text) {
    for (char c : text) ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(c));
    frame(app);
  }
  void key(App& app, int key) {
    ImGui::GetIO().KeysDown[key] = true;
    frame(app);
    ImGui::GetIO().KeysDown[key] = false;
    frame(app);
  }
  void click(App& app, std::string_view label) {
    auto it = std::find_if(buttons.begin(), buttons.end(), [&](const auto& b) { return b.label == label; });
    ASSERT_NE(it, buttons.end()) << label;
    const float x = (it->rect[0] + it->rect[2]) / 2, y = (it->rect[1] + it->rect[3]) / 2;
    frame(app, x, y, false);
    frame(app, x, y, true);
    frame(app, x, y, false);
  }
  // What ImGui still holds of the field's text.
  std::string field_state() const {
    const ImGuiInputTextState& state = GImGui->InputTextState;
    return std::string(state.TextA.Data ? state.TextA.Data : "", state.TextA.Data ? std::strlen(state.TextA.Data) : 0);
  }
};

class OpenPrompts : public ::testing::Test {
 protected:
  TempFolder tmp;
  void SetUp() override {
    if (!have_qpdf()) GTEST_SKIP() << "qpdf is needed";
  }
};

TEST_F(OpenPrompts, PasswordTypedIntoTheMaskedFieldOpensTheDocument) {
  const fs::path enc = tmp.path / "enc.pdf";
  ASSERT_EQ(run("qpdf --encrypt user owner 256 -- " + quoted(kSample) + " " + quoted(enc)), 0);
  App app;  // before the first frame: the retry runs at once
  ASSERT_EQ(app.open_path(enc.string()), OpenOutcome::Opened);
  ASSERT_TRUE(app.password_prompt);
  PromptFrames ui;
  ui.frame(app);
  ui.frame(app);
  ASSERT_EQ(ui.buttons.size(), 2u);
  EXPECT_EQ(ui.buttons[0].label, "Open");
  EXPECT_EQ(ui.buttons[1].label, "Cancel");

  ui.type(app, "bad");
  EXPECT_EQ(app.password_prompt->typed, "bad");
  ui.key(app, kEnterKey);
  ASSERT_TRUE(app.password_prompt);
  EXPECT_EQ(app.password_prompt->message, kIncorrectPassword);
  EXPECT_TRUE(app.password_prompt->typed.empty());
  EXPECT_EQ(ui.field_state().find("bad"), std::string::npos);
  EXPECT_TRUE(app.tabs.empty());

  // The prompt shows again for the next try; its field has the focus.
  ui.frame(app);
  ui.type(app, "user");
  EXPECT_EQ(app.password_prompt->typed, "user");
  ui.click(app, "Open");
  EXPECT_FALSE(app.password_prompt);
  ASSERT_EQ(app.tabs.size(), 1u);
  EXPECT_EQ(app.tabs[0].page_count, static_cast<std::uint32_t>(qpdf_pages(enc, "user")));
  EXPECT_EQ(ui.field_state().find("user"), std::string::npos);
  // The modal is gone with the prompt.
  ui.frame(app);
  EXPECT_TRUE(ui.buttons.empty());
  EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
}

TEST_F(OpenPrompts, EscapeCancelsThePasswordPrompt) {
  const fs::path enc = tmp.path / "enc.pdf";
  ASSERT_EQ(run("qpdf --encrypt user owner 256 -- " + quoted(kSample) + " " + quoted(enc)), 0);
  App app;
  app.open_path(enc.string());
  PromptFrames ui;
  ui.frame(app);
  ui.type(app, "secret");
  ui.key(app, kEscapeKey);
  EXPECT_FALSE(app.password_prompt);
  EXPECT_TRUE(app.tabs.empty());
  EXPECT_EQ(ui.field_state().find("secret"), std::string::npos);
}

class OverwritePrompt : public ::testing::Test {
 protected:
  TempFolder tmp;
  fs::path file = tmp.path / "a.pdf";
  App app;
  std::uint64_t id = 0;
  int runs = 0;
  PromptFrames ui;
  void SetUp() override {
    fs::copy_file(kSample, file);
    ASSERT_EQ(app.open_path(file.string()), OpenOutcome::Opened);
    id = app.tabs[0].document_id;
    write_all(file, read_all(kSample) + "\n% changed elsewhere\n");
    ASSERT_FALSE(app.save_then(id, file.string(), false, [this](App&) { ++runs; }));
    ui.frame(app);
    ui.frame(app);
    ASSERT_EQ(ui.buttons.size(), 3u);
  }
};

TEST_F(OverwritePrompt, SaveAnywayWritesAndRunsTheFollowUp) {
  ui.click(app, "Save anyway");
  EXPECT_FALSE(app.pending_overwrite);
  EXPECT_FALSE(app.open_dialog);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(read_all(file).find("changed elsewhere"), std::string::npos);
}

TEST_F(OverwritePrompt, CancelWritesNothing) {
  const std::string before = read_all(file);
  ui.click(app, "Cancel");
  EXPECT_FALSE(app.pending_overwrite);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(read_all(file), before);
}

TEST_F(OverwritePrompt, SaveAsSavesElsewhereThenRunsTheFollowUp) {
  const fs::path other = tmp.path / "b.pdf";
  app.picker_preset = std::vector<std::string>{other.string()};
  const std::string before = read_all(file);
  ui.click(app, "Save as\u2026");
  EXPECT_FALSE(app.pending_overwrite);
  app.drain_picks();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(read_all(file), before);
}

TEST(SavePrompt, LongNamesAreShortenedByCharacters) {
  const std::string eighty(80, 'a');
  EXPECT_EQ(tabs::shorten_document_name(eighty), eighty);
  const std::string long_name = std::string(59, 'h') + "middle" + std::string(20, 't');
  EXPECT_EQ(tabs::shorten_document_name(long_name), std::string(59, 'h') + "\u2026" + std::string(20, 't'));
  std::string wide;
  for (int i = 0; i < 80; ++i) wide += "\u00e9";  // 160 bytes, 80 characters
  EXPECT_EQ(tabs::shorten_document_name(wide), wide);
}

TEST_F(OpenPrompts, TheCloseButtonWithUnsavedChangesAsksAndCancelKeepsEverything) {
  const fs::path copy = tmp.path / "copy.pdf";
  fs::copy_file(kSample, copy);
  App app;
  ASSERT_EQ(app.open_path(copy.string()), OpenOutcome::Opened);
  const std::uint64_t id = app.tabs[0].document_id;
  app.session.find(id)->modified = true;
  PromptFrames ui;
  EXPECT_FALSE(app.close_requested());  // the close is refused; the prompt asks
  for (int i = 0; i < 4; ++i) ui.frame(app);
  ASSERT_EQ(ui.buttons.size(), 3u);
  EXPECT_EQ(ui.buttons[0].label, "Don't save");
  EXPECT_EQ(ui.buttons[2].label, "Save");
  ui.click(app, "Cancel");
  EXPECT_FALSE(app.pending_close);
  EXPECT_FALSE(app.window_closing);
  EXPECT_EQ(app.tabs.size(), 1u);
  EXPECT_FALSE(app.close_window_requested);

  EXPECT_FALSE(app.close_requested());
  for (int i = 0; i < 4; ++i) ui.frame(app);
  ui.click(app, "Don't save");
  EXPECT_TRUE(app.tabs.empty());
  EXPECT_TRUE(app.close_window_requested);
  EXPECT_TRUE(app.quitting);
  EXPECT_EQ(fs::file_size(copy), fs::file_size(kSample));  // nothing was written
}

}  // namespace
}  // namespace quill::ui
