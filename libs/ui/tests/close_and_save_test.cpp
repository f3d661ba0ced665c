#include <gtest/gtest.h>

#include "test_files.hpp"
#include "ui/app.hpp"
#include "ui/files/mail_attachments.hpp"

namespace quill::ui {
namespace {

using namespace testing;

class CloseAndSave : public ::testing::Test {
 protected:
  TempFolder tmp;
  App app;
  // Opens n copies of the sample; `modified` marks them changed.
  void open_copies(int n, bool modified) {
    for (int i = 0; i < n; ++i) {
      const fs::path file = tmp.path / ("d" + std::to_string(app.tabs.size()) + ".pdf");
      fs::copy_file(kSample, file);
      ASSERT_EQ(app.open_path(file.string()), OpenOutcome::Opened);
      app.session.find(app.tabs.back().document_id)->modified = modified;
    }
  }
};

TEST_F(CloseAndSave, CloseWithoutChangesIsImmediate) {
  open_copies(1, false);
  open_copies(1, true);
  app.request_close_tab(0);
  EXPECT_EQ(app.tabs.size(), 1u);
  EXPECT_FALSE(app.pending_close);
  app.request_close_tab(0);
  ASSERT_TRUE(app.pending_close);
  EXPECT_EQ(app.tabs.size(), 1u);
  app.answer_close_prompt(CloseAnswer::Discard);
  EXPECT_TRUE(app.tabs.empty());
  EXPECT_FALSE(app.close_window_requested);
}

TEST_F(CloseAndSave, QuitAsksForEachUnsavedTabInTurn) {
  open_copies(1, true);
  open_copies(1, false);
  open_copies(1, true);
  app.pending_close = PendingClose{std::nullopt, true};
  app.answer_close_prompt(CloseAnswer::Discard);
  ASSERT_TRUE(app.pending_close);
  EXPECT_EQ(app.tabs.size(), 2u);
  EXPECT_EQ(app.pending_close->document_id, app.tabs[1].document_id);
  app.answer_close_prompt(CloseAnswer::Save);  // saved in place, then closed
  EXPECT_EQ(app.tabs.size(), 1u);
  EXPECT_FALSE(app.pending_close);
  EXPECT_TRUE(app.close_window_requested);
  EXPECT_TRUE(app.quitting);
}

TEST_F(CloseAndSave, AFailedSaveKeepsTheTab) {
  open_copies(1, true);
  const std::uint64_t id = app.tabs[0].document_id;
  app.session.find(id)->path = (tmp.path / "gone" / "x.pdf").string();
  app.request_close_tab(0);
  app.answer_close_prompt(CloseAnswer::Save);
  EXPECT_EQ(app.tabs.size(), 1u);
  EXPECT_TRUE(app.status.text.starts_with("Couldn't save " + (tmp.path / "gone" / "x.pdf").string() + ": "))
      << app.status.text;
}

TEST_F(CloseAndSave, ADocumentWithoutAPathIsSavedThroughTheSaveDialog) {
  const std::string bytes = read_all(kSample);
  ASSERT_TRUE(app.open_bytes("Report", std::nullopt, std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end()), true));
  app.session.find(app.tabs[0].document_id)->modified = true;
  const fs::path chosen = tmp.path / "Report.pdf";
  app.picker_preset = std::vector<std::string>{chosen.string()};
  app.request_close_tab(0);
  app.answer_close_prompt(CloseAnswer::Save);
  EXPECT_EQ(app.tabs.size(), 1u);  // waits for the dialog
  app.drain_picks();
  EXPECT_TRUE(app.tabs.empty());
  EXPECT_TRUE(fs::exists(chosen));
}

TEST_F(CloseAndSave, SaveAnywayRunsTheParkedFollowUp) {
  open_copies(1, true);
  const std::uint64_t id = app.tabs[0].document_id;
  const std::string path = *app.session.find(id)->path;
  write_all(path, read_all(kSample) + "\n% rewritten elsewhere\n");
  app.request_close_tab(0);
  app.answer_close_prompt(CloseAnswer::Save);
  ASSERT_TRUE(app.pending_overwrite);
  EXPECT_EQ(app.tabs.size(), 1u);
  app.answer_overwrite_prompt(true);
  EXPECT_TRUE(app.tabs.empty());
  EXPECT_EQ(read_all(path), read_all(kSample));
  EXPECT_FALSE(app.open_dialog);
}

TEST(MailAttachments, KnownFolders) {
  EXPECT_TRUE(files::is_mail_attachment_path("C:\\Users\\u\\AppData\\Local\\Microsoft\\Windows\\INetCache\\Content.Outlook\\X\\a.pdf"));
  EXPECT_TRUE(files::is_mail_attachment_path("/Users/u/Library/Containers/com.apple.mail/Data/Library/Mail Downloads/a.pdf"));
  EXPECT_FALSE(files::is_mail_attachment_path("/home/u/Content.Outlook/a.pdf"));
}

}  // namespace
}  // namespace quill::ui
