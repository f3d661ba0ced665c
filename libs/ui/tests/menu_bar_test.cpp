#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <imgui.h>

#include "chrome_frames.hpp"
#include "ui/chrome/command_table.hpp"
#include "ui/chrome/commands.hpp"
#include "ui/chrome/menu_bar.hpp"
#include "ui/theme/palette.hpp"
#include "ui/theme/visuals.hpp"

namespace quill::ui::chrome {
namespace {

const MenuItemModel& item(const std::vector<MenuItemModel>& items, std::string_view id) {
  const auto it = std::find_if(items.begin(), items.end(), [&](const MenuItemModel& m) { return m.id == id; });
  EXPECT_NE(it, items.end()) << id;
  return *it;
}

TEST(MenuBar, MenusFromTheCommandRecordsWithoutADocument) {
  App app;
  const auto file = command_menu_items(app, "File");
  ASSERT_EQ(file.size(), 30u);
  EXPECT_EQ(file[0].label, "Open\u2026");
  EXPECT_EQ(file[0].shortcut, "Ctrl+O");
  EXPECT_TRUE(file[1].submenu);
  EXPECT_EQ(file.back().id, "protect.properties");
  for (const char* id : {"file.open", "file.open_recent", "create.blank", "create.file", "create.images",
                         "create.clipboard", "page.combine"})
    EXPECT_TRUE(item(file, id).enabled) << id;
  for (const char* id : {"file.save", "file.close", "print.dialog", "export.image", "export.text", "export.docx",
                         "export.all_images", "file.revert"})
    EXPECT_FALSE(item(file, id).enabled) << id;
  EXPECT_EQ(item(file, "file.save_as").shortcut, "Ctrl+Shift+S");

  const auto edit = command_menu_items(app, "Edit");
  ASSERT_EQ(edit.size(), 9u);
  EXPECT_EQ(item(edit, "edit.copy").shortcut, "Ctrl+C");
  EXPECT_EQ(item(edit, "app.preferences").shortcut, "Ctrl+,");
  EXPECT_EQ(command_menu_items(app, "Pages").size(), 17u);
  const auto help = command_menu_items(app, "Help");
  ASSERT_EQ(help.size(), 7u);
  EXPECT_EQ(help.back().id, "help.about");
  const auto view = command_menu_items(app, "View");
  ASSERT_EQ(view.size(), 11u);
  EXPECT_EQ(view[0].shortcut, "Ctrl+K");
  EXPECT_EQ(view[5].shortcut, "Ctrl+Shift+Tab");
  EXPECT_EQ(view.back().id, "sign.panel");
  EXPECT_EQ(commands::menu_shortcut_text(*commands::find_command("view.fit_visible")), "Ctrl+3");
}

TEST(MenuBar, DocumentAndUndoEnableTheirItems) {
  App app;
  engine::OpenDocument document;
  document.id = 1;
  app.session.documents.push_back(std::move(document));
  app.tabs.push_back(DocTab{.tab_id = 1, .document_id = 1});
  app.active_tab = 0;
  const auto file = command_menu_items(app, "File");
  EXPECT_TRUE(item(file, "file.save").enabled);
  EXPECT_FALSE(item(file, "file.revert").enabled);  // nothing to undo
  const auto edit = command_menu_items(app, "Edit");
  EXPECT_FALSE(item(edit, "edit.undo").enabled);
  EXPECT_TRUE(item(edit, "edit.find").enabled);
}

// A command menu drawn in a plain window: item i sits at y = 8 + i * (13 + 6) + 6.
void draw_menu(App& app, std::string_view menu) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(400, 800));
  ImGui::Begin("menu", nullptr, ImGuiWindowFlags_NoDecoration);
  command_menu(app, menu);
  ImGui::End();
}

TEST(MenuBar, ClicksReachTheirCommandIds) {
  testing::HeadlessFrames frames(400, 800);
  App app;
  theme::apply_visuals(frames.context(), false);
  std::vector<std::string> ran;
  app.command_handler = [&](App&, const std::string& id) { ran.push_back(id); };
  const auto help = command_menu_items(app, "Help");
  for (std::size_t i = 0; i < help.size(); ++i) {
    const float y = 8 + static_cast<float>(i) * (13 + 6) + 6;
    frames.click(40, y, [&] { draw_menu(app, "Help"); });
  }
  std::vector<std::string> expected;
  for (const MenuItemModel& m : help) expected.push_back(m.id);
  EXPECT_EQ(ran, expected);
  // A disabled item runs nothing.
  ran.clear();
  frames.click(40, 8 + 11 * 19 + 6, [&] { draw_menu(app, "File"); });  // "Save"
  EXPECT_TRUE(ran.empty());
}

TEST(MenuBar, ViewMenuWithoutADocumentAndItsItemsWithOne) {
  testing::HeadlessFrames frames(400, 800);
  App app;
  theme::apply_visuals(frames.context(), false);
  auto draw = [&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 800));
    ImGui::Begin("menu", nullptr, ImGuiWindowFlags_NoDecoration);
    view_menu(app, theme::palette().colors[8]);
    ImGui::End();
  };
  std::vector<std::string> ran;
  app.command_handler = [&](App&, const std::string& id) { ran.push_back(id); };
  frames.click(40, 8 + 2 * 19 + 6, draw);  // the third View command needs a document
  EXPECT_TRUE(ran.empty());
  frames.click(40, 8 + 0 * 19 + 6, draw);  // the first one runs without
  EXPECT_EQ(ran, (std::vector<std::string>{"view.palette"}));

  engine::OpenDocument document;
  document.id = 1;
  app.session.documents.push_back(std::move(document));
  app.tabs.push_back(DocTab{.tab_id = 1, .document_id = 1});
  app.tabs[0].page_count = 10;
  app.tabs[0].current_page = 6;
  app.tabs[0].back_history = {2};
  app.active_tab = 0;
  DocTab& tab = app.tabs[0];
  // Rows: "Zoom" label, then the items; "Rotate view counterclockwise" is row 9.
  frames.click(40, 8 + 9 * 19 + 6, draw);
  EXPECT_EQ(tab.view_rotation, 270);
  // After the separator (about 7 points) and the "Page navigation" label: "Previous view".
  frames.click(40, 8 + 11 * 19 + 7 + 6, draw);
  EXPECT_EQ(tab.current_page, 2u);
  EXPECT_EQ(tab.forward_history, (std::vector<std::uint32_t>{6}));
  frames.click(40, 8 + 3 * 19 + 6, draw);  // "Fit to width"
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::FitWidth);
  frames.click(40, 8 + 4 * 19 + 6, draw);  // "Fit to height"
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::FitHeight);
  frames.click(40, 8 + 5 * 19 + 6, draw);  // "Fit visible"
  EXPECT_EQ(ran.back(), "view.fit_visible");
}

}  // namespace
}  // namespace quill::ui::chrome
