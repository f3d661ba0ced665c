// Revert, the camera page re-adjustment walk, the quit request, and the
// page selection and thumbnail requests of a tab.
#include <gtest/gtest.h>

#include "test_files.hpp"
#include "ui/app.hpp"
#include "ui/commands/camera_page.hpp"
#include "ui/commands/command_actions.hpp"
#include "ui/commands/command_runner.hpp"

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
