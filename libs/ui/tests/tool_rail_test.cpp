#include <gtest/gtest.h>

#include "test_files.hpp"

#include <array>
#include <string>
#include <vector>

#include <imgui.h>

#include "chrome_frames.hpp"
#include "ui/chrome/commands.hpp"
#include "ui/view/frame_values.hpp"
#include "ui/chrome/tool_names.hpp"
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
    last_item = {ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y, ImGui::GetItemRectMax().x,
                 ImGui::GetItemRectMax().y};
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
  std::array<float, 4> last_item{};  // the rail's last widget this frame
};

render::AnnotationEntry entry(std::string subtype, std::uint64_t index) {
  render::AnnotationEntry e;
  e.subtype = std::move(subtype);
  e.index = index;
  return e;
}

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

TEST(ToolRail, RestyleTargetsFollowKindRepliesLocksAndPermissions) {
  Rail rail;
  App& app = rail.app;
  ASSERT_FALSE(app.tabs.empty());
  auto& annotations = app.session.documents.back().inspection.annotations;
  render::AnnotationEntry text = entry("FreeText", 0);
  text.fill_sign = true;
  text.intent = "FreeTextTypeWriter";
  render::AnnotationEntry locked = text;
  locked.index = 1;
  locked.locked = true;
  render::AnnotationEntry reply = entry("Line", 3);
  reply.in_reply_to = "parent";
  annotations = {text, locked, entry("Line", 2), reply, entry("Highlight", 4), entry("FreeText", 5)};
  DocTab& tab = app.tabs[*app.active_tab];
  const std::uint64_t id = tab.document_id;
  auto select = [&](std::uint32_t index) { tab.selected_comment = std::array<std::uint32_t, 2>{0, index}; };

  EXPECT_FALSE(fill_text_target(app));  // nothing selected
  select(0);
  EXPECT_EQ(fill_text_target(app), (RestyleTarget{id, 0, 0}));
  select(1);
  EXPECT_FALSE(fill_text_target(app));  // locked
  select(5);
  EXPECT_FALSE(fill_text_target(app));  // a text box, not Fill & Sign text

  select(2);
  EXPECT_EQ(comment_style_target(app, 7), (RestyleTarget{id, 0, 2}));
  EXPECT_EQ(comment_style_target(app, 8), (RestyleTarget{id, 0, 2}));  // Arrow restyles a Line
  EXPECT_FALSE(comment_style_target(app, 9));
  select(3);
  EXPECT_FALSE(comment_style_target(app, 7));  // a reply
  select(4);
  EXPECT_FALSE(comment_style_target(app, 3));  // Highlight while Underline is current
  EXPECT_EQ(comment_style_target(app, 2), (RestyleTarget{id, 0, 4}));
  select(0);
  EXPECT_FALSE(comment_style_target(app, 1));  // Fill & Sign text is no comment
  EXPECT_EQ(comments::comment_kind_of(entry("Polygon", 0)), 11);
  render::AnnotationEntry cloud = entry("Polygon", 0);
  cloud.intent = "PolygonCloud";
  EXPECT_EQ(comments::comment_kind_of(cloud), 13);
  EXPECT_FALSE(comments::comment_kind_of(entry("Link", 0)));
}

TEST(ToolRail, ForbiddenCommentChangesLeaveTheSelectionAlone) {
  if (!testing::have_qpdf()) GTEST_SKIP() << "qpdf is needed";
  testing::TempFolder tmp;
  const auto enc = tmp.path / "locked.pdf";
  ASSERT_EQ(testing::run("qpdf --encrypt user owner 256 --annotate=n -- " + testing::quoted(testing::kSample) + " " +
                         testing::quoted(enc)),
            0);
  Rail rail;
  App& app = rail.app;
  app.tabs.clear();
  app.active_tab.reset();
  const std::string bytes = testing::read_all(enc);
  auto opened = engine::open_document({}, "locked.pdf", std::nullopt,
                                      std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end()), std::string("user"));
  ASSERT_TRUE(opened);
  ASSERT_TRUE(app.install_document(std::move(*opened), true));
  render::AnnotationEntry text = entry("FreeText", 0);
  text.fill_sign = true;
  app.session.documents.back().inspection.annotations = {text, entry("Line", 1)};
  DocTab& tab = app.tabs[*app.active_tab];
  tab.selected_comment = std::array<std::uint32_t, 2>{0, 0};
  const engine::OpenDocument* document = app.session.find(tab.document_id);
  ASSERT_TRUE(document && document->document);  // loaded: the permissions are what refuse
  EXPECT_FALSE(view::document_permissions(document).comments);
  EXPECT_FALSE(fill_text_target(app));
  tab.selected_comment = std::array<std::uint32_t, 2>{0, 1};
  EXPECT_FALSE(comment_style_target(app, 7));
}

TEST(ToolRail, AFontSizeDragCommitsOnceWhenItEnds) {
  Rail rail;
  App& app = rail.app;
  ASSERT_FALSE(app.tabs.empty());
  const std::uint64_t id = app.tabs[*app.active_tab].document_id;
  annot::CommentSpec typed;
  typed.kind = annot::kinds::Typewriter{12, {100, 600, 250, 630}};
  typed.contents = "Jane Doe";
  ASSERT_TRUE(app.session.apply_edit(id, engine::op::AddComment{typed}));
  const auto& listed = app.session.find(id)->inspection.annotations;
  const auto text = std::ranges::find_if(listed, [](const render::AnnotationEntry& e) { return e.fill_sign; });
  ASSERT_NE(text, listed.end());
  app.tabs[*app.active_tab].selected_comment = std::array<std::uint32_t, 2>{text->page, text->index};
  const std::size_t steps = app.session.find(id)->undo_revisions.size();
  app.quick_tool = QuickTool{QuickToolKind::FillSign, 0};
  app.fill_text_size = 12;
  auto draw = [&] { rail.draw(); };
  rail.frames.frame(-1, -1, false, draw);
  const float x = (rail.last_item[0] + rail.last_item[2]) / 2, y = (rail.last_item[1] + rail.last_item[3]) / 2;
  rail.frames.frame(x, y, false, draw);
  rail.frames.frame(x, y, true, draw);
  for (int step = 1; step <= 4; ++step) {
    rail.frames.frame(x + 8.0f * step, y, true, draw);
    EXPECT_TRUE(app.status.text.empty()) << "applied during the drag: " << app.status.text;
  }
  EXPECT_GT(app.fill_text_size, 12);  // the setting follows the drag at once
  rail.frames.frame(x + 32, y, false, draw);
  // One edit, when the drag ended.
  EXPECT_EQ(app.status.text.find("failed"), std::string::npos) << app.status.text;
  const engine::OpenDocument& document = *app.session.find(id);
  ASSERT_EQ(document.undo_revisions.size(), steps + 1);
  EXPECT_EQ(document.undo_revisions.back().label.text, "Change comment properties");
  rail.frames.frame(x + 32, y, false, draw);
  EXPECT_EQ(document.undo_revisions.size(), steps + 1);
  EXPECT_LE(app.fill_text_size, kMaxFillTextSize);
}

}  // namespace
}  // namespace quill::ui::chrome

namespace quill::ui::chrome {
namespace {

TEST(ToolRail, AStyleChangeRestylesTheSelectedCommentOfTheCurrentTool) {
  Rail rail;
  App& app = rail.app;
  ASSERT_FALSE(app.tabs.empty());
  const std::uint64_t id = app.tabs[*app.active_tab].document_id;
  annot::CommentSpec square;
  square.kind = annot::kinds::Rectangle{{100, 500, 200, 560}};
  square.colour = {1, 0, 0};
  ASSERT_TRUE(app.session.apply_edit(id, engine::op::AddComment{square}));
  const auto& listed = app.session.find(id)->inspection.annotations;
  const auto found = std::ranges::find_if(listed, [](const render::AnnotationEntry& e) { return e.subtype == "Square"; });
  ASSERT_NE(found, listed.end());
  app.tabs[*app.active_tab].selected_comment = std::array<std::uint32_t, 2>{found->page, found->index};
  const std::size_t steps = app.session.find(id)->undo_revisions.size();
  const annot::StyleChange green{.colour = annot::Rgb{0, 1, 0}};

  app.quick_tool = QuickTool{QuickToolKind::Comment, 10};  // Oval: not the selected comment's tool
  EXPECT_FALSE(apply_comment_style(app, green));
  app.quick_tool = QuickTool{QuickToolKind::Comment, 9};  // Rectangle
  ASSERT_TRUE(apply_comment_style(app, green)) << app.status.text;
  const engine::OpenDocument& document = *app.session.find(id);
  ASSERT_EQ(document.undo_revisions.size(), steps + 1);
  EXPECT_EQ(document.undo_revisions.back().label.text, "Change comment properties");

  // A refusal of the library is reported and changes nothing.
  EXPECT_FALSE(apply_comment_style(app, annot::StyleChange{.endings = std::vector{annot::LineEnding::Circle}}));
  EXPECT_NE(app.status.text.find("Change comment properties failed: this comment has no line endings to change"),
            std::string::npos)
      << app.status.text;
  EXPECT_EQ(document.undo_revisions.size(), steps + 1);
}

}  // namespace
}  // namespace quill::ui::chrome
