#include <gtest/gtest.h>

#include "test_files.hpp"

#include <string>
#include <vector>

#include <imgui.h>

#include "chrome_frames.hpp"
#include "ui/chrome/commands.hpp"
#include "ui/chrome/tool_rail.hpp"
#include "ui/theme/visuals.hpp"

namespace quill::ui::chrome {
namespace {

// Rail buttons are 32 points high with 6 points between them, from y = 8.
float button_y(int index) { return 8 + static_cast<float>(index) * 38 + 16; }

struct Rail {
  Rail() {
    theme::apply_visuals(frames.context(), false);
    // The comment and Fill & Sign tools need a document they may annotate.
    const std::string bytes = testing::read_all(testing::kSample);
    auto opened = engine::open_document({}, "sample.pdf", std::nullopt,
                                        std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end()), std::nullopt);
    if (opened) (void)app.install_document(std::move(*opened), true);
    app.command_handler = [this](App& a, const std::string& id) {
      ran.push_back(id);
      dispatch_command(a, id);
    };
  }
  void draw() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(kRailWidth, 600));
    ImGui::Begin("rail", nullptr, ImGuiWindowFlags_NoDecoration);
    tool_rail(app);
    ImGui::End();
  }
  void click(int index) { frames.click(24, button_y(index), [this] { draw(); }); }
  void right_click(int index) {
    auto d = [this] { draw(); };
    frames.frame(24, button_y(index), false, d);
    ImGui::GetIO().MouseDown[1] = true;
    frames.frame(24, button_y(index), false, d);
    ImGui::GetIO().MouseDown[1] = false;
    frames.frame(24, button_y(index), false, d);
  }
  bool popup_open(const char* name) {
    ImGui::PushID("tool-rail");
    const bool open = ImGui::IsPopupOpen(name);
    ImGui::PopID();
    return open;
  }
  testing::HeadlessFrames frames{400, 600};
  App app;
  std::vector<std::string> ran;
};

TEST(ToolRail, GroupsRememberTheirToolAndTheSelectedOneTogglesItsPopup) {
  Rail rail;
  rail.app.run_command_guarded("comment.underline");
  EXPECT_EQ(rail.app.quick_tool, (QuickTool{QuickToolKind::Comment, 3}));
  rail.ran.clear();
  rail.click(4);  // the drawing group
  EXPECT_EQ(rail.ran, (std::vector<std::string>{"comment.ink"}));
  EXPECT_EQ(rail.app.quick_tool, (QuickTool{QuickToolKind::Comment, 6}));
  // Clicking the selected group again runs nothing: it opens the popup.
  rail.ran.clear();
  rail.click(4);
  EXPECT_TRUE(rail.ran.empty());
  EXPECT_EQ(group_click(rail.app, 2, false), GroupClick::TogglePopup);
  EXPECT_EQ(group_click(rail.app, 0, false), GroupClick::RunTool);
  EXPECT_EQ(group_click(rail.app, 0, true), GroupClick::TogglePopup);  // a right click on any group
}

TEST(ToolRail, SelectHandAndFillSignAlwaysEntersAddText) {
  Rail rail;
  rail.click(1);
  EXPECT_EQ(rail.app.quick_tool.kind, QuickToolKind::Hand);
  rail.click(0);
  EXPECT_EQ(rail.app.quick_tool.kind, QuickToolKind::Select);
  rail.app.run_command_guarded("sign.fill.date");
  rail.app.quick_tool = QuickTool{};
  rail.ran.clear();
  rail.click(5);  // Fill & Sign (no Edit button outside the Edit mode)
  EXPECT_EQ(rail.ran, (std::vector<std::string>{"sign.fill.text"}));
  EXPECT_EQ(rail.app.quick_tool, (QuickTool{QuickToolKind::FillSign, 0}));
  rail.ran.clear();
  rail.right_click(2);  // a right click on the notes group opens its popup, running nothing
  EXPECT_TRUE(rail.ran.empty());
}

TEST(ToolRail, EditTextAndImagesTogglesInTheEditMode) {
  Rail rail;
  rail.app.mode = WorkspaceMode::Edit;
  rail.click(5);
  EXPECT_EQ(rail.app.quick_tool.kind, QuickToolKind::EditText);
  rail.click(5);
  EXPECT_EQ(rail.app.quick_tool.kind, QuickToolKind::Select);
}

}  // namespace
}  // namespace quill::ui::chrome
