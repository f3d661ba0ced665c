#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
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

// Replaces the watched file by a copy of the sample with `pages` pages, as
// another program would (a new file renamed over it).
void replace_with_pages(const fs::path& folder, const fs::path& file, int pages) {
  const fs::path next = folder / "next.pdf";
  std::string list;
  for (int i = 0; i < pages; ++i) list += " " + quoted(kSample) + " 1";
  ASSERT_EQ(run("qpdf --empty --pages" + list + " -- " + quoted(next)), 0);
  fs::last_write_time(next, fs::last_write_time(file) + std::chrono::seconds(5));
  fs::rename(next, file);
}

// Frames until `done` holds; the bound is a hang guard only (the watcher
// reports after two polls).
template <class Done>
void frames_until(App& app, Done done) {
  for (int i = 0; i < 3000 && !done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    app.sync_file_watch(frame());
  }
}

TEST_F(FileWatchSync, AFileReplacedOnDiskRaisesTheBannerAndSavingClearsIt) {
  if (!have_qpdf()) GTEST_SKIP() << "qpdf is needed to make the new version";
  app.session.find(id())->modified = true;
  app.sync_file_watch(frame());
  replace_with_pages(tmp.path, file, 2);
  frames_until(app, [&] { return app.tabs[0].changed_on_disk; });
  EXPECT_TRUE(app.tabs[0].changed_on_disk);
  EXPECT_EQ(app.tabs[0].page_count, 1u);  // nothing reloaded under the user's changes
  EXPECT_TRUE(app.session.find(id())->modified);

  // Reload drops the changes and shows the file.
  app.file_watch.pending_reload = id();
  app.sync_file_watch(frame());
  EXPECT_EQ(app.tabs[0].page_count, 2u);
  EXPECT_FALSE(app.session.find(id())->modified);
  EXPECT_FALSE(app.startup_notice);

  app.session.find(id())->modified = true;
  app.tabs[0].changed_on_disk = true;
  EXPECT_TRUE(app.save_document(id(), file.string(), false));
  EXPECT_FALSE(app.tabs[0].changed_on_disk);
}

TEST_F(FileWatchSync, AnUnchangedTabReloadsSilentlyAndKeepsItsView) {
  if (!have_qpdf()) GTEST_SKIP() << "qpdf is needed to make the new version";
  app.tabs[0].zoom = 1.75f;
  app.tabs[0].zoom_kind = TabZoomKind::Custom;
  const std::uint64_t tab_id = app.tabs[0].tab_id;
  app.sync_file_watch(frame());
  replace_with_pages(tmp.path, file, 5);
  frames_until(app, [&] { return app.tabs[0].page_count == 5; });
  ASSERT_EQ(app.tabs[0].page_count, 5u);
  EXPECT_EQ(qpdf_pages(file), 5);
  EXPECT_EQ(app.session.find(id())->page_count(), 5u);
  EXPECT_EQ(app.tabs[0].zoom, 1.75f);
  EXPECT_EQ(app.tabs[0].zoom_kind, TabZoomKind::Custom);
  EXPECT_EQ(app.tabs[0].tab_id, tab_id);
  EXPECT_FALSE(app.tabs[0].changed_on_disk);
  EXPECT_FALSE(app.startup_notice);
  EXPECT_FALSE(app.status.text.starts_with("Couldn't"));

  // The program's own save afterwards reloads nothing.
  const auto counter = app.session.find(id())->edit_counter;
  ASSERT_TRUE(app.save_document(id(), file.string(), true));
  const auto after_save = app.session.find(id())->edit_counter;
  for (int i = 0; i < 60; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    app.sync_file_watch(frame());
  }
  EXPECT_GE(after_save, counter);
  EXPECT_EQ(app.session.find(id())->edit_counter, after_save);
}

TEST_F(FileWatchSync, ReportsThatReachTheReloadAreCheckedFirst) {
  app.reload_changed_files = false;  // no thread: reports are placed by hand
  app.sync_file_watch(frame());
  const auto generation = app.file_watch.entries.at(id()).generation;
  const auto counter = app.session.find(id())->edit_counter;
  // A report for another path (the document was saved elsewhere) is dropped.
  auto text = std::make_shared<const cos::Buffer>(cos::Buffer{'h', 'i'});
  app.file_watch.reports->append({files::FileChange{file.string() + ".old", id(), generation, FileStamp{2, {}, 7}, text}});
  app.sync_file_watch(frame());
  EXPECT_EQ(app.session.find(id())->edit_counter, counter);
  // Bytes the engine refuses: the document stays and the notice says why.
  app.file_watch.reports->append({files::FileChange{file.string(), id(), generation, FileStamp{2, {}, 8}, text}});
  app.sync_file_watch(frame());
  EXPECT_EQ(app.session.find(id())->edit_counter, counter);
  ASSERT_TRUE(app.startup_notice);
  EXPECT_TRUE(app.startup_notice->starts_with("Couldn't reload w.pdf: the file is not a readable PDF")) << *app.startup_notice;
}

TEST_F(FileWatchSync, AnExplicitReloadOfAVanishedFileSaysItCouldNotRead) {
  app.reload_changed_files = false;
  fs::remove(file);
  app.file_watch.pending_reload = id();
  app.sync_file_watch(frame());
  ASSERT_TRUE(app.startup_notice);
  EXPECT_TRUE(app.startup_notice->starts_with("Couldn't read w.pdf: ")) << *app.startup_notice;
  EXPECT_FALSE(app.file_watch.pending_reload);
  EXPECT_EQ(app.tabs[0].page_count, 1u);
}

TEST_F(FileWatchSync, ASlowWriteReloadsOnceAndTextWithoutAnEndReloadsNothing) {
  if (!have_qpdf()) GTEST_SKIP() << "qpdf is needed to make the new version";
  const fs::path source = tmp.path / "five.pdf";
  ASSERT_EQ(run("qpdf --empty --pages " + quoted(kSample) + " 1 " + quoted(kSample) + " 1 " + quoted(kSample) + " 1 " +
                quoted(kSample) + " 1 " + quoted(kSample) + " 1 -- " + quoted(source)), 0);
  const std::string bytes = read_all(source);
  app.sync_file_watch(frame());
  const auto counter = app.session.find(id())->edit_counter;

  // Text over the file: never a complete PDF, so never reported.
  write_all(file, std::string(3000, 'x') + "\nno end marker here\n");
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    app.sync_file_watch(frame());
  }
  EXPECT_EQ(app.session.find(id())->edit_counter, counter);
  EXPECT_FALSE(app.startup_notice);

  // The new file written in blocks with pauses, as `dd` would; the blocks
  // are small so that the short file takes several of them.
  constexpr std::size_t kBlock = 256;
  std::atomic<bool> written = false;
  std::thread writer([&] {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
      out.write(bytes.data() + at, static_cast<std::streamsize>(std::min(kBlock, bytes.size() - at)));
      out.flush();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    written = true;
  });
  while (!written) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    app.sync_file_watch(frame());
  }
  writer.join();
  frames_until(app, [&] { return app.tabs[0].page_count == 5; });
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    app.sync_file_watch(frame());
  }
  EXPECT_EQ(app.tabs[0].page_count, 5u);
  EXPECT_EQ(app.session.find(id())->edit_counter, counter + 1);  // exactly one reload
}

}  // namespace
}  // namespace quill::ui
