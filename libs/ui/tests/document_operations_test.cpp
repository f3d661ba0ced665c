// Revert, the camera page re-adjustment walk, the quit request, and the
// page selection and thumbnail requests of a tab.
#include <gtest/gtest.h>

#include "test_files.hpp"
#include "ui/app.hpp"
#include "ui/commands/camera_page.hpp"
#include "ui/commands/command_actions.hpp"
#include "ui/commands/command_runner.hpp"
#include "ui/commands/edits.hpp"

namespace quill::ui {
namespace {

using namespace testing;

void install(App& app, const std::string& name = "sample.pdf") {
  const std::string bytes = read_all(kSample);
  auto opened = engine::open_document({}, name, std::nullopt,
                                      std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end()), std::nullopt);
  ASSERT_TRUE(opened);
  ASSERT_TRUE(app.install_document(std::move(*opened), true));
}

std::vector<std::string> labels(const App& app) {
  std::vector<std::string> out;
  for (const engine::Revision& r : app.session.find(app.tabs[0].document_id)->undo_revisions) out.push_back(r.label.text);
  return out;
}

// A stand-in clean-up: one recorded edit carrying the clean-up's label.
std::expected<void, engine::Error> fake_enhance(engine::Session& session, std::uint64_t id, std::uint64_t page,
                                                const std::array<double, 8>&, std::uint8_t, std::uint8_t) {
  auto done = session.apply_edit(id, engine::op::RotatePages{{page}, 180});
  if (!done) return done;
  session.find(id)->undo_revisions.back().label.text = "Enhance camera image";
  return {};
}

TEST(DocumentOperations, RevertDropsThePendingEditAndTheHistory) {
  App app;
  install(app);
  ASSERT_TRUE(commands::dispatch_command(app, "page.rotate"));
  app.tabs[0].pending_edit = engine::EditOp{engine::op::RotatePages{{0}, 90}};
  editing::revert_document(app);
  EXPECT_EQ(app.status.text, "Reverted to the last saved version");
  EXPECT_FALSE(app.tabs[0].pending_edit);
  EXPECT_FALSE(app.active_document()->modified);
  app.status = {};
  commands::run_command_guarded(app, "edit.undo");
  EXPECT_EQ(app.status.text, "Nothing to undo");
}

TEST(DocumentOperations, ReadjustingACameraPageReplacesTheEarlierCleanUp) {
  App app;
  install(app);
  DocTab& tab = app.tabs[0];
  tab.camera_session = CameraSession{};
  tab.camera_session->mode = 1;
  tab.camera_session->rotation = -90;
  editing::enhance_camera_page(app, 0, fake_enhance);
  EXPECT_EQ(labels(app), (std::vector<std::string>{"Enhance camera image", "Rotate page"}));
  EXPECT_EQ(app.tabs[0].camera_session->steps, 2u);
  EXPECT_EQ(app.tabs[0].camera_session->applied_mode, 1);

  app.tabs[0].camera_session->mode = 2;
  app.tabs[0].camera_session->rotation = 360;
  editing::enhance_camera_page(app, 0, fake_enhance);
  EXPECT_EQ(labels(app), std::vector<std::string>{"Enhance camera image"});
  EXPECT_EQ(app.tabs[0].camera_session->steps, 1u);

  // After an edit of the user's own, nothing is taken back or applied.
  ASSERT_TRUE(commands::dispatch_command(app, "page.rotate"));
  app.tabs[0].camera_session->mode = 3;
  editing::enhance_camera_page(app, 0, fake_enhance);
  EXPECT_EQ(labels(app), (std::vector<std::string>{"Enhance camera image", "Rotate page"}));
  EXPECT_EQ(app.tabs[0].camera_session->mode, 2);

  // This build's own clean-up reports its failure.
  app.tabs[0].camera_session->steps = 0;
  app.tabs[0].camera_session->mode = 1;
  editing::enhance_camera_page(app, 0);
  EXPECT_EQ(app.status.text,
            "Enhance camera image failed: camera image clean-up isn't available in this version");
  EXPECT_EQ(app.tabs[0].camera_session->mode, 2);
}

TEST(DocumentOperations, QuitClosesOnlyWithoutUnsavedChanges) {
  App app;
  install(app);
  EXPECT_TRUE(app.request_quit());
  EXPECT_TRUE(app.close_window_requested);
  app.close_window_requested = false;
  ASSERT_TRUE(commands::dispatch_command(app, "page.rotate"));
  EXPECT_FALSE(app.request_quit());
  EXPECT_FALSE(app.close_window_requested);
  EXPECT_TRUE(app.quit_prompt);
  ASSERT_TRUE(app.pending_close);
  EXPECT_TRUE(app.pending_close->quit);
  app.answer_close_prompt(CloseAnswer::Discard);
  EXPECT_TRUE(app.close_window_requested);
}

TEST(ApplyEdit, SelectionFailuresAndNotices) {
  App app;
  EXPECT_FALSE(editing::apply_edit(app, engine::op::RotatePages{{0}, 90}));
  EXPECT_TRUE(app.status.text.empty());
  App five;
  {
    TempFolder tmp;
    ASSERT_EQ(run("qpdf --empty --pages " + quoted(kSample) + " " + quoted(kSample) + " " + quoted(kSample) + " " +
                  quoted(kSample) + " " + quoted(kSample) + " -- " + quoted(tmp.path / "five.pdf")) & 0xff00,
              0);
    ASSERT_EQ(five.open_path((tmp.path / "five.pdf").string()), OpenOutcome::Opened);
  }
  ASSERT_TRUE(editing::apply_edit(five, engine::op::MovePages{{0, 1, 1, 3}, 10}));
  EXPECT_EQ(five.tabs[0].selected_pages, (std::set<std::uint32_t>{2, 3, 4}));
  EXPECT_EQ(five.tabs[0].current_page, 2u);
  ASSERT_TRUE(editing::apply_edit(five, engine::op::InsertBlankPage{9}));
  EXPECT_EQ(five.tabs[0].selected_pages, (std::set<std::uint32_t>{5}));
  ASSERT_TRUE(editing::apply_edit(five, engine::op::DeletePages{{5}}));
  EXPECT_TRUE(five.tabs[0].selected_pages.empty());

  // A move of objects that fails gets the friendlier text.
  engine::op::MoveObjects move{{{0, engine::ObjectRef{9999, 0}}, {0, engine::ObjectRef{9998, 0}}}, 0, 5, 5};
  EXPECT_FALSE(editing::apply_edit(five, move));
  EXPECT_TRUE(five.status.text.starts_with("Move objects failed: ")) << five.status.text;

  // A character the fonts can't draw: the first one is named.
  annot::CommentSpec box;
  box.page = 0;
  box.kind = annot::kinds::TextBox{12, annot::Box{100, 100, 300, 200}};
  box.contents = "x\U0001F600\u00E9";
  if (editing::apply_edit(five, engine::op::AddComment{box}) && !five.active_document()->undrawn_characters.empty()) {
    EXPECT_NE(five.status.text.find("(U+1F600)"), std::string::npos) << five.status.text;
  }
  EXPECT_TRUE(five.tabs[0].selected_comment);
}

TEST(TabPageState, SelectPagesAndThumbnailRequests) {
  DocTab tab;
  tab.page_count = 10;
  tab.current_page = 5;
  tab.select_pages({7, 2, 2, 40});
  EXPECT_EQ(tab.selected_pages, (std::set<std::uint32_t>{2, 7}));
  EXPECT_EQ(tab.current_page, 2u);
  tab.select_pages({});
  EXPECT_TRUE(tab.selected_pages.empty());
  EXPECT_EQ(tab.current_page, 2u);

  tab.page_count = 1000;
  for (std::uint32_t p = 0; p < 256; ++p) tab.invalidate_page(p, p != 3);
  tab.invalidate_page(999, false);
  EXPECT_FALSE(tab.thumbnail_requests.contains(999));
  tab.invalidate_page(998, true);
  EXPECT_TRUE(tab.thumbnail_requests.contains(998));
  EXPECT_FALSE(tab.thumbnail_requests.contains(3));
  EXPECT_EQ(tab.thumbnail_requests.size(), 256u);
  tab.invalidate_page(997, true);  // every flag is set: dropped
  EXPECT_FALSE(tab.thumbnail_requests.contains(997));
  tab.invalidate_page(5000, true);
  EXPECT_FALSE(tab.thumbnail_requests.contains(5000));
}

}  // namespace
}  // namespace quill::ui
