#include <gtest/gtest.h>

#include <organize/initial_view.hpp>

#include "test_files.hpp"
#include "ui/app.hpp"
#include "ui/files/path_compare.hpp"

namespace quill::ui {
namespace {

using namespace testing;

engine::OpenDocument fake_document(std::uint64_t id, std::optional<std::string> path) {
  engine::OpenDocument document;
  document.id = id;
  document.name = path ? fs::path(*path).filename().string() : "Untitled.pdf";
  document.path = std::move(path);
  return document;
}

// Tabs 0..n-1 each showing their own document n+1 with the path "/d/{i}.pdf".
void add_tabs(App& app, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    app.session.documents.push_back(fake_document(i + 1, "/d/" + std::to_string(i) + ".pdf"));
    DocTab tab;
    tab.tab_id = 100 + i;
    tab.document_id = i + 1;
    app.tabs.push_back(tab);
  }
}

TEST(CloseTab, ActiveIndexRules) {
  struct Case {
    std::size_t tabs, active, closed;
    std::optional<std::size_t> expected;
  };
  for (auto c : {Case{3, 2, 2, 1}, Case{3, 2, 0, 1}, Case{3, 0, 1, 0}, Case{3, 1, 1, 1}, Case{1, 0, 0, std::nullopt}}) {
    App app;
    add_tabs(app, c.tabs);
    app.active_tab = c.active;
    const std::uint64_t kept_id = app.tabs[c.active].tab_id;
    app.close_tab(c.closed);
    EXPECT_EQ(app.active_tab, c.expected) << c.tabs << " " << c.active << " " << c.closed;
    if (c.closed < c.active) EXPECT_EQ(app.tabs[*app.active_tab].tab_id, kept_id);
  }
  App home;
  add_tabs(home, 2);
  home.close_tab(0);
  EXPECT_FALSE(home.active_tab);  // the Home screen stays
  home.close_tab(7);              // no such tab
  EXPECT_EQ(home.tabs.size(), 1u);
}

TEST(CloseTab, KeepsTenClosedPathsAndSkipsUnsavedDocuments) {
  App app;
  add_tabs(app, 11);
  app.session.documents.push_back(fake_document(50, std::nullopt));
  app.tabs.push_back(DocTab{.tab_id = 500, .document_id = 50});
  app.close_tab(11);
  EXPECT_TRUE(app.closed_paths.empty());
  while (!app.tabs.empty()) app.close_tab(0);
  ASSERT_EQ(app.closed_paths.size(), 10u);
  EXPECT_EQ(app.closed_paths.front(), "/d/1.pdf");
  EXPECT_EQ(app.closed_paths.back(), "/d/10.pdf");
  EXPECT_TRUE(app.session.documents.empty());
}

TEST(CloseTab, DocumentStaysWhileAnotherTabShowsIt) {
  App app;
  add_tabs(app, 1);
  app.tabs.push_back(DocTab{.tab_id = 200, .document_id = 1});
  app.recovery_keys[1] = "k";
  app.close_tab(0);
  ASSERT_EQ(app.session.documents.size(), 1u);
  EXPECT_FALSE(app.recovery_keys.contains(1));
  app.close_tab(0);
  EXPECT_TRUE(app.session.documents.empty());
}

TEST(UnsavedChanges, EachOpenEditCounts) {
  App app;
  add_tabs(app, 1);
  EXPECT_FALSE(app.tab_has_unsaved_changes(0));
  EXPECT_FALSE(app.tab_has_unsaved_changes(5));
  app.tabs[0].fill_sign_draft = FillSignDraft{.text = "  "};
  EXPECT_FALSE(app.tab_has_unsaved_changes(0));
  app.tabs[0].fill_sign_draft->text = "x";
  EXPECT_TRUE(app.tab_has_unsaved_changes(0));
  app.tabs[0].fill_sign_draft.reset();
  app.tabs[0].in_place_edit = InPlaceTextEdit{"a", "a"};
  EXPECT_FALSE(app.tab_has_unsaved_changes(0));
  app.tabs[0].in_place_edit->text = "ab";
  EXPECT_TRUE(app.tab_has_unsaved_changes(0));
  app.tabs[0].in_place_edit.reset();
  app.session.documents[0].modified = true;
  EXPECT_TRUE(app.tab_has_unsaved_changes(0));
}

TEST(FinishPendingEdits, BlankFillSignDraftIsDropped) {
  App app;
  add_tabs(app, 2);
  app.active_tab = 0;
  app.tabs[1].fill_sign_draft = FillSignDraft{.text = " \t"};
  EXPECT_TRUE(app.finish_pending_edits(2));
  EXPECT_EQ(app.active_tab, 0u);  // a blank draft alone doesn't take the front
  app.active_tab = 1;
  EXPECT_TRUE(app.finish_pending_edits(2));
  EXPECT_FALSE(app.tabs[1].fill_sign_draft);
  EXPECT_TRUE(app.finish_pending_edits(99));
}

TEST(PathCompare, SaveTargets) {
  struct Case {
    const char *a, *b;
    bool same;
  };
  for (auto c : {Case{"C:\\Work\\a.pdf", "C:/Work/a.pdf", true}, Case{"C:\\Work\\a.pdf", "c:\\Work\\\\a.pdf", true},
                 Case{"C:\\Work\\a.pdf", "C:\\work\\a.pdf", false}, Case{"/tmp/d/a.pdf", "/tmp//d/./a.pdf/", true},
                 Case{"/tmp/d/a.pdf", "/tmp/d/../d/a.pdf", false}, Case{"./a.pdf", "a.pdf", false},
                 Case{"/a.pdf", "a.pdf", false}, Case{"\\\\?\\C:\\a/b", "\\\\?\\C:\\a\\b", false}}) {
    EXPECT_EQ(files::same_save_target(c.a, c.b), c.same) << c.a << " | " << c.b;
  }
}

TEST(PathCompare, OpenTestResolvesDotsWithoutTheDisk) {
  EXPECT_TRUE(files::same_file("/tmp/d/./a.pdf", "/tmp/d/a.pdf"));
  EXPECT_TRUE(files::same_file("/tmp/x/../d/a.pdf", "/tmp/d/a.pdf"));
  EXPECT_FALSE(files::same_file("/tmp/d/A.pdf", "/tmp/d/a.pdf"));
  EXPECT_TRUE(files::same_file(fs::current_path().string() + "/rel.pdf", "rel.pdf"));
}

TEST(SaveThen, ParksASaveOverAFileAnotherProgramChanged) {
  TempFolder tmp;
  const fs::path file = tmp.path / "a.pdf";
  fs::copy_file(kSample, file);
  App app;
  ASSERT_EQ(app.open_path(file.string()), OpenOutcome::Opened);
  const std::uint64_t id = app.tabs[0].document_id;
  // Another program rewrites the file.
  write_all(file, read_all(kSample) + "\n% changed elsewhere\n");
  const std::string before = read_all(file);
  int first_runs = 0, second_runs = 0;
  EXPECT_FALSE(app.save_then(id, file.string(), false, [&](App&) { ++first_runs; }));
  ASSERT_TRUE(app.pending_overwrite);
  EXPECT_EQ(app.open_dialog, (DialogState{dialog_kind::OverwriteChanged, 0}));
  EXPECT_FALSE(app.save_then(id, (tmp.path / "." / "a.pdf").string(), false, [&](App&) { ++second_runs; }));
  app.pending_overwrite.reset();  // the prompt closed without an answer
  EXPECT_EQ(first_runs + second_runs, 0);
  EXPECT_EQ(read_all(file), before);

  // Another path is saved at once, and the follow-up runs after the write.
  const fs::path other = tmp.path / "b.pdf";
  EXPECT_TRUE(app.save_then(id, other.string(), false, [&](App&) { ++first_runs; }));
  EXPECT_EQ(first_runs, 1);
  EXPECT_TRUE(fs::exists(other));
  for (const auto& entry : fs::directory_iterator(tmp.path))
    EXPECT_FALSE(entry.path().extension() == ".tmp") << entry.path();
}

TEST(SaveThen, NoRegistryEntryOrNoFileMeansNoQuestion) {
  TempFolder tmp;
  const fs::path file = tmp.path / "a.pdf";
  fs::copy_file(kSample, file);
  App app;
  ASSERT_EQ(app.open_path(file.string()), OpenOutcome::Opened);
  const std::uint64_t id = app.tabs[0].document_id;
  write_all(file, read_all(kSample) + "\n% changed\n");
  app.file_watch.entries.clear();
  int runs = 0;
  EXPECT_TRUE(app.save_then(id, file.string(), false, [&](App&) { ++runs; }));
  EXPECT_EQ(runs, 1);
  file_watch::note_file_state(app.file_watch, id, std::nullopt);  // recorded without a stamp
  fs::remove(file);
  EXPECT_TRUE(app.save_then(id, file.string(), false, {}));
  EXPECT_FALSE(app.pending_overwrite);
}

TEST(InstallDocument, RecentFilesKeepTwelveNewestFirst) {
  TempFolder tmp;
  App app;
  for (int i = 0; i < 13; ++i) {
    const fs::path file = tmp.path / (std::to_string(i) + ".pdf");
    fs::copy_file(kSample, file);
    ASSERT_EQ(app.open_path(file.string()), OpenOutcome::Opened);
  }
  ASSERT_EQ(app.recent_files.size(), 12u);
  EXPECT_EQ(app.recent_files.front().path, (tmp.path / "12.pdf").string());
  EXPECT_EQ(app.recent_files.back().path, (tmp.path / "1.pdf").string());
  EXPECT_EQ(app.active_tab, 12u);
  EXPECT_EQ(app.tabs.back().document_id, 13u);
}

TEST(TabActions, RunOnceAndLeaveTheSlotEmpty) {
  App app;
  add_tabs(app, 1);
  app.active_tab = 0;
  app.picker_preset = std::vector<std::string>{};  // the dialog is cancelled; no real one opens
  app.tabs[0].tab_action = TabAction{.kind = 1, .page = 4};
  app.run_tab_action();
  EXPECT_EQ(app.tabs[0].insert_position, 4u);
  EXPECT_FALSE(app.tabs[0].tab_action);
  app.tabs[0].tab_action = TabAction{.kind = 5};
  app.run_tab_action();
  EXPECT_EQ(app.open_dialog, (DialogState{dialog_kind::Split, 0}));
  app.tabs[0].tab_action = TabAction{.kind = 10, .flag = 1};
  app.run_tab_action();  // no camera session: nothing
  EXPECT_FALSE(app.tabs[0].camera_session);
  std::vector<std::string> ran;
  app.command_handler = [&](App&, const std::string& id) {
    ran.push_back(id);
    if (id == "boom") throw std::runtime_error("");
  };
  app.tabs[0].camera_session = CameraSession{};
  app.tabs[0].tab_action = TabAction{.kind = 12, .command = "boom"};
  app.run_tab_action();
  EXPECT_FALSE(app.tabs[0].camera_session);
  EXPECT_EQ(ran, std::vector<std::string>{"boom"});
  EXPECT_EQ(app.status.text,
            "That didn't work: an internal error stopped it (unknown error). Your documents are unchanged.");
}

}  // namespace
}  // namespace quill::ui

namespace quill::ui {
namespace {

using namespace testing;

class InitialViews : public ::testing::Test {
 protected:
  std::shared_ptr<const cos::Buffer> pages;
  void SetUp() override {
    if (!have_qpdf()) GTEST_SKIP() << "qpdf is needed";
    TempFolder tmp;
    fs::path many = tmp.path / "many.pdf";
    ASSERT_EQ(run("qpdf --empty --pages " + quoted(kSample) + " " + quoted(kSample) + " " + quoted(kSample) + " -- " +
                  quoted(many)) & 0xff00,
              0);
    const std::string bytes = read_all(many);
    pages = std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end());
  }
  engine::OpenDocument document() {
    auto opened = engine::open_document({}, "many.pdf", std::nullopt, pages, std::nullopt);
    EXPECT_TRUE(opened);
    return std::move(*opened);
  }
};

TEST_F(InitialViews, LayoutZoomPageAndPanel) {
  App app;
  InitialView view;
  view.layout = PageLayout::TwoColumnRight;
  view.page_mode = PageMode::UseThumbs;
  view.open_action = OpenActionView{2, OpenActionView::Zoom::Percent, 150.0f};
  ASSERT_TRUE(app.install_document(document(), true, view));
  const DocTab& tab = app.tabs[0];
  EXPECT_TRUE(tab.two_page && tab.continuous && tab.cover_page);
  EXPECT_FLOAT_EQ(tab.zoom, 1.5f);
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::Custom);
  EXPECT_EQ(tab.current_page, 2u);
  EXPECT_EQ(tab.back_history, std::vector<std::uint32_t>{0});
  EXPECT_EQ(app.right_panel, PanelKind::Pages);

  App plain;
  plain.always_default_view = true;
  plain.right_panel_closed = true;
  ASSERT_TRUE(plain.install_document(document(), true, view));
  EXPECT_FALSE(plain.tabs[0].two_page);
  EXPECT_EQ(plain.tabs[0].current_page, 0u);
  EXPECT_FALSE(plain.right_panel);

  App background;
  ASSERT_TRUE(background.install_document(document(), true));
  view.open_action->page = 9;  // no such page: the view stays at the start
  ASSERT_TRUE(background.install_document(document(), false, view));
  EXPECT_EQ(background.active_tab, 0u);
  EXPECT_EQ(background.tabs[1].current_page, 0u);
  EXPECT_FALSE(background.right_panel);  // the page mode counts only for the active tab
}

TEST_F(InitialViews, ReadFromTheCatalogueWhenNotGiven) {
  engine::OpenDocument opened = document();
  ASSERT_TRUE(opened.document);
  organize::InitialView asked;
  asked.page_layout = organize::PageLayout::TwoPageLeft;
  asked.page_mode = organize::PageMode::UseOutlines;
  asked.page = 1;
  asked.zoom = organize::OpenZoom::percentage(200);
  ASSERT_TRUE(organize::set_initial_view(*opened.document, asked));
  App app;
  ASSERT_TRUE(app.install_document(std::move(opened), true));
  const DocTab& tab = app.tabs[0];
  EXPECT_TRUE(tab.two_page && !tab.continuous && !tab.cover_page);
  EXPECT_FLOAT_EQ(tab.zoom, 2.0f);
  EXPECT_EQ(tab.current_page, 1u);
  EXPECT_EQ(app.right_panel, PanelKind::Bookmarks);

  // A catalogue that says nothing leaves the tab at the defaults.
  EXPECT_FALSE(tab_initial_view(organize::InitialView{}).layout);
  EXPECT_FALSE(tab_initial_view(organize::InitialView{}).page_mode);
  EXPECT_FALSE(tab_initial_view(organize::InitialView{}).open_action);
  organize::InitialView fit;
  fit.zoom.kind = organize::OpenZoom::Kind::FitVisible;
  EXPECT_EQ(tab_initial_view(fit).open_action->zoom, OpenActionView::Zoom::OtherFit);
}

TEST(TabActions, CameraEnhancementSaysItIsNotAvailable) {
  for (std::uint8_t kind : {8, 11}) {
    App app;
    add_tabs(app, 1);
    app.active_tab = 0;
    app.tabs[0].camera_session = CameraSession{0, 0, 0};
    app.tabs[0].tab_action = TabAction{kind};
    app.run_tab_action();
    EXPECT_EQ(app.status.text, kCameraUnavailable) << int(kind);
    EXPECT_FALSE(app.tabs[0].tab_action);
    EXPECT_TRUE(app.tabs[0].camera_session);  // nothing else changed
  }
}

}  // namespace
}  // namespace quill::ui
