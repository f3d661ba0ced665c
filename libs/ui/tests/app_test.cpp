#include "ui/app.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>

#include "ui/shell/shell.hpp"

using namespace quill::ui;

namespace {

std::unique_ptr<App> with_tabs(std::size_t n, std::optional<std::size_t> active) {
  auto app = std::make_unique<App>();
  for (std::size_t i = 0; i < n; ++i) app->tabs.push_back(DocTab{100 + i, i});
  app->active_tab = active;
  return app;
}

std::vector<std::uint64_t> ids(const App& app) {
  std::vector<std::uint64_t> out;
  for (const auto& tab : app.tabs) out.push_back(tab.tab_id);
  return out;
}

shell::AppCreator make_app() {
  return [](shell::CreationContext&) -> std::expected<std::unique_ptr<shell::Application>, std::string> {
    return std::make_unique<App>();
  };
}

}  // namespace

TEST(AppRecord, Defaults) {
  App app;
  EXPECT_TRUE(app.tabs.empty());
  EXPECT_FALSE(app.active_tab);
  EXPECT_EQ(app.theme, Theme::Light);
  EXPECT_EQ(app.scroll_speed, ScrollSpeed::Normal);
  EXPECT_EQ(app.animation_effects, AnimationEffects::System);
  EXPECT_EQ(app.default_mode, WorkspaceMode::All);
  EXPECT_EQ(app.default_zoom.kind, ZoomKind::FitWidth);
  EXPECT_EQ(app.default_zoom.factor, 1.0f);
  EXPECT_TRUE(app.default_continuous);
  EXPECT_FALSE(app.default_two_page);
  EXPECT_EQ(app.units, Units::Inches);
  EXPECT_EQ(app.language, "auto");
  EXPECT_FALSE(app.date_format);
  EXPECT_EQ(app.print_paper, 0);
  EXPECT_FALSE(app.right_panel);
  EXPECT_EQ(app.fill_text_size, 10.0);
  EXPECT_EQ(app.opens.next_open_id, 0u);
  EXPECT_FALSE(app.opens.open_queue);
  auto clear = app.clear_color();
  EXPECT_FLOAT_EQ(clear[0] * 255, 8);
  EXPECT_FLOAT_EQ(clear[3] * 255, 180);
  EXPECT_EQ(app.auto_save_interval(), std::chrono::seconds(30));
  EXPECT_TRUE(app.persist_interface_memory());
}

TEST(AppRecord, AuthorFromTheEnvironment) {
  const char* saved[3] = {std::getenv("USER"), std::getenv("USERNAME"), std::getenv("LOGNAME")};
  std::string keep[3];
  for (int i = 0; i < 3; ++i) keep[i] = saved[i] ? saved[i] : "";
  ::unsetenv("USER");
  ::setenv("USERNAME", "  ", 1);
  ::setenv("LOGNAME", "ada", 1);
  EXPECT_EQ(default_author(), "ada");
  ::unsetenv("LOGNAME");
  EXPECT_EQ(default_author(), "Guest");
  const char* names[3] = {"USER", "USERNAME", "LOGNAME"};
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) ::setenv(names[i], keep[i].c_str(), 1);
    else ::unsetenv(names[i]);
  }
}

TEST(AppRecord, MoveTab) {
  auto a_owner = with_tabs(3, 1);
  App& a = *a_owner;
  a.move_tab(0, 2);
  EXPECT_EQ(ids(a), (std::vector<std::uint64_t>{101, 102, 100}));
  EXPECT_EQ(a.active_tab, 0u);

  auto b_owner = with_tabs(3, 0);
  App& b = *b_owner;
  b.move_tab(0, 2);
  EXPECT_EQ(b.active_tab, 2u);  // the active tab stays active at its new place

  auto c_owner = with_tabs(3, 1);
  App& c = *c_owner;
  c.move_tab(0, 3);
  c.move_tab(1, 1);
  EXPECT_EQ(ids(c), (std::vector<std::uint64_t>{100, 101, 102}));
  EXPECT_EQ(c.active_tab, 1u);

  auto d_owner = with_tabs(3, std::nullopt);
  App& d = *d_owner;
  d.move_tab(2, 0);
  EXPECT_EQ(ids(d), (std::vector<std::uint64_t>{102, 100, 101}));
  EXPECT_FALSE(d.active_tab);
}

TEST(AppRecord, Languages) {
  EXPECT_EQ(language_count(), 34u);
  EXPECT_EQ(language_code(0), "en");
  EXPECT_EQ(language_code(33), "nb");
  EXPECT_EQ(resolve_language("ZH-Hant"), 3u);
  EXPECT_EQ(resolve_language("pt"), 0u);
  EXPECT_EQ(resolve_language("auto"), 0u);
  EXPECT_EQ(resolve_language("pt-BR"), 5u);
}

TEST(FrameLogic, QuietFrameChangesOnlyContextAndLanguage) {
  shell::HeadlessShell shell(1280, 800);
  ASSERT_TRUE(shell.start(make_app()));
  auto& app = static_cast<App&>(shell.app());
  app.language = "DE";
  shell.frame();
  EXPECT_EQ(app.context, shell.imgui());
  EXPECT_EQ(current_language(), resolve_language("de"));
  EXPECT_EQ(app.dialog_generation, 0u);
  EXPECT_TRUE(app.status.text.empty());
  EXPECT_FALSE(app.opens.open_queue);
  app.language = "xx";
  shell.frame();
  EXPECT_EQ(current_language(), 0u);  // unknown code: the default, without a message
  EXPECT_TRUE(app.status.text.empty());
}

TEST(FrameLogic, DialogGeneration) {
  shell::HeadlessShell shell(1280, 800);
  ASSERT_TRUE(shell.start(make_app()));
  auto& app = static_cast<App&>(shell.app());
  app.active_dialog = {4, 0};
  shell.frame();
  shell.frame();  // drawn again: no change
  EXPECT_EQ(app.dialog_generation, 1u);
  app.active_dialog = {5, 0};
  shell.frame();
  app.active_dialog = {4, 0};
  shell.frame();
  EXPECT_EQ(app.dialog_generation, 3u);
  app.active_dialog = {4, 7};  // the sub-kind counts only for kind 9
  shell.frame();
  EXPECT_EQ(app.dialog_generation, 3u);
  app.active_dialog = {9, 1};
  shell.frame();
  app.active_dialog = {9, 2};
  shell.frame();
  EXPECT_EQ(app.dialog_generation, 5u);
  EXPECT_TRUE(app.modal_open());
  app.active_dialog = {};
  EXPECT_FALSE(app.modal_open());
}

TEST(FrameLogic, HandOffIsDrainedEachFrame) {
  shell::HeadlessShell shell(1280, 800);
  ASSERT_TRUE(shell.start(make_app()));
  auto& app = static_cast<App&>(shell.app());
  std::vector<std::vector<std::string>> batches = {{}, {"/a.pdf", "/b.pdf"}};
  app.open_drain = [&](const shell::FrameContext&) {
    auto next = batches.empty() ? std::vector<std::string>{} : batches.front();
    if (!batches.empty()) batches.erase(batches.begin());
    return next;
  };
  shell.frame();
  shell.frame();
  shell.frame();
  // Both went to the open worker, in order.
  EXPECT_TRUE(app.open_requested);
  EXPECT_EQ(app.opens.next_open_id, 2u);
}
