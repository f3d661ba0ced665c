#include <gtest/gtest.h>

#include <thread>

#include "test_files.hpp"
#include "ui/app.hpp"

namespace quill::ui {
namespace {

using namespace testing;

shell::FrameContext frame() {
  shell::FrameContext context;
  context.repaint = std::make_shared<shell::RepaintHandle>();
  return context;
}

class FileWatchSync : public ::testing::Test {
 protected:
  TempFolder tmp;
  App app;
  fs::path file;
  void SetUp() override {
    file = tmp.path / "w.pdf";
    fs::copy_file(kSample, file);
    ASSERT_EQ(app.open_path(file.string()), OpenOutcome::Opened);
  }
  std::uint64_t id() const { return app.tabs[0].document_id; }
};

TEST_F(FileWatchSync, TheListFollowsTheTabsAndTheSetting) {
  app.sync_file_watch(frame());
  ASSERT_EQ(app.file_watch.last_sent.size(), 1u);
  EXPECT_EQ(app.file_watch.last_sent[0].path, file.string());
  EXPECT_EQ(app.file_watch.last_sent[0].stamp, file_stamp(file.string()));
  EXPECT_TRUE(app.file_watch.watcher);
  app.reload_changed_files = false;
  app.sync_file_watch(frame());
  EXPECT_TRUE(app.file_watch.last_sent.empty());
}

TEST_F(FileWatchSync, StaleAndAlreadyKnownReportsChangeNothing) {
  app.reload_changed_files = false;  // no thread: reports are placed by hand
  app.sync_file_watch(frame());
  const auto& entry = app.file_watch.entries.at(id());
  auto bytes = std::make_shared<const cos::Buffer>(cos::Buffer{'%', 'P', 'D', 'F'});
  FileStamp other{4, std::nullopt, 1};
  // Made before the program's own newer record (its save): dropped.
  app.file_watch.reports->append({files::FileChange{file.string(), id(), entry.generation - 1, other, bytes}});
  // The same bytes as the document's: only the stamp is recorded.
  app.file_watch.reports->append(
      {files::FileChange{file.string(), id(), entry.generation, other, app.session.find(id())->file_bytes}});
  app.sync_file_watch(frame());
  EXPECT_FALSE(app.tabs[0].changed_on_disk);
  EXPECT_EQ(app.file_watch.entries.at(id()).stamp, other);
}

TEST_F(FileWatchSync, AFileReplacedOnDiskRaisesTheBannerAndSavingClearsIt) {
  if (!have_qpdf()) GTEST_SKIP() << "qpdf is needed to make the new version";
  app.session.find(id())->modified = true;
  app.sync_file_watch(frame());
  const fs::path bigger = tmp.path / "big.pdf";
  ASSERT_EQ(run("qpdf --empty --pages " + quoted(kSample) + " 1 " + quoted(kSample) + " 1 -- " + quoted(bigger)), 0);
  fs::last_write_time(bigger, fs::last_write_time(file) + std::chrono::seconds(5));
  fs::rename(bigger, file);
  // A hang guard only: the report comes after two polls of the watcher.
  for (int i = 0; i < 3000 && !app.tabs[0].changed_on_disk; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    app.sync_file_watch(frame());
  }
  EXPECT_TRUE(app.tabs[0].changed_on_disk);
  EXPECT_TRUE(app.save_document(id(), file.string(), false));
  EXPECT_FALSE(app.tabs[0].changed_on_disk);
}

}  // namespace
}  // namespace quill::ui
