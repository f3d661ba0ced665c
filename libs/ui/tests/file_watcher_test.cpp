#include "ui/files/file_watcher.hpp"

#include <gtest/gtest.h>

#include <condition_variable>

#include "test_files.hpp"

namespace quill::ui::files {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};

void write(const fs::path& file, const std::string& text) { testing::write_all(file, text); }

// Moves the modification time so that two writes in the same instant still differ.
void touch_later(const fs::path& file, int seconds) {
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(seconds));
}

TEST(FileWatcher, MergeKeepsPendingObservationsOfTheSameDocumentAndPath) {
  FileStamp a{1, std::nullopt, 10}, b{2, std::nullopt, 20}, c{3, std::nullopt, 30};
  std::vector<WatchState> old = {{"/x.pdf", 1, 5, a, b}, {"/y.pdf", 2, 6, a, b}, {"/z.pdf", 3, 7, a, c}};
  auto merged = merge_watch_list(old, {{1, "/x.pdf", std::nullopt, 8}, {2, "/y.pdf", c, 9}, {3, "/moved.pdf", std::nullopt, 10}});
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0].baseline, a);  // no stamp in the entry: the old baseline stays
  EXPECT_EQ(merged[0].pending, b);
  EXPECT_EQ(merged[0].generation, 8u);
  EXPECT_EQ(merged[1].baseline, c);  // the interface's own stamp wins
  EXPECT_EQ(merged[1].pending, b);
  EXPECT_FALSE(merged[2].baseline);  // a new path starts afresh
  EXPECT_FALSE(merged[2].pending);
  EXPECT_TRUE(merge_watch_list(old, {}).empty());
}

TEST(FileWatcher, ReportsACompletePdfAfterTwoEqualStamps) {
  TempFolder tmp;
  const fs::path file = tmp.path / "w.pdf";
  write(file, "%PDF-1.4 old\n%%EOF\n");
  std::vector<WatchState> states = merge_watch_list({}, {{7, file.string(), file_stamp(file.string()), 3}});
  EXPECT_TRUE(poll_watch_states(states, kNoLimit).changes.empty());

  write(file, "%PDF-1.4 new and longer\n%%EOF\n");
  auto first = poll_watch_states(states, kNoLimit);
  EXPECT_TRUE(first.changes.empty());
  EXPECT_TRUE(first.settling);
  auto second = poll_watch_states(states, kNoLimit);
  ASSERT_EQ(second.changes.size(), 1u);
  const FileChange& change = second.changes[0];
  EXPECT_EQ(change.document_id, 7u);
  EXPECT_EQ(change.generation, 3u);
  EXPECT_EQ(std::string(change.bytes->begin(), change.bytes->end()), "%PDF-1.4 new and longer\n%%EOF\n");
  EXPECT_EQ(change.stamp, file_stamp(file.string()));
  EXPECT_TRUE(poll_watch_states(states, kNoLimit).changes.empty());  // reported once
}

TEST(FileWatcher, AGrowingFileIsReportedOnceItStops) {
  TempFolder tmp;
  const fs::path file = tmp.path / "w.pdf";
  write(file, "%PDF-1.4\n%%EOF\n");
  std::vector<WatchState> states = merge_watch_list({}, {{1, file.string(), file_stamp(file.string()), 1}});
  std::string text = "%PDF-1.4\n";
  int reports = 0;
  for (int block = 0; block < 6; ++block) {
    text += std::string(4096, 'x');
    write(file, text);
    reports += static_cast<int>(poll_watch_states(states, kNoLimit).changes.size());
  }
  text += "\n%%EOF\n";
  write(file, text);
  for (int poll = 0; poll < 4; ++poll) reports += static_cast<int>(poll_watch_states(states, kNoLimit).changes.size());
  EXPECT_EQ(reports, 1);
}

TEST(FileWatcher, NonPdfsAndHugeFilesOnlyMoveTheBaseline) {
  TempFolder tmp;
  const fs::path file = tmp.path / "w.pdf";
  write(file, "%PDF-1.4\n%%EOF\n");
  std::vector<WatchState> states = merge_watch_list({}, {{1, file.string(), file_stamp(file.string()), 1}});
  write(file, "just some text without the end mark");
  for (int poll = 0; poll < 3; ++poll) EXPECT_TRUE(poll_watch_states(states, kNoLimit).changes.empty());
  EXPECT_EQ(states[0].baseline, file_stamp(file.string()));

  write(file, "%PDF-1.4 bigger than allowed\n%%EOF\n");
  touch_later(file, 5);  // the same size as before: the time tells them apart
  for (int poll = 0; poll < 3; ++poll) EXPECT_TRUE(poll_watch_states(states, 16).changes.empty());
  EXPECT_EQ(states[0].baseline, file_stamp(file.string()));

  // A missing file and a link are no change at all.
  fs::remove(file);
  EXPECT_TRUE(poll_watch_states(states, kNoLimit).changes.empty());
  fs::create_symlink("/etc/hostname", file);
  EXPECT_TRUE(poll_watch_states(states, kNoLimit).changes.empty());
  EXPECT_FALSE(states[0].pending);
}

TEST(FileWatcher, TheThreadReportsAReplacedFileAndWakesTheWindow) {
  TempFolder tmp;
  const fs::path file = tmp.path / "w.pdf";
  write(file, "%PDF-1.4 one\n%%EOF\n");
  auto queue = std::make_shared<ChangeQueue>();
  std::mutex mutex;
  std::condition_variable woken;
  int wakes = 0;
  FileWatcher watcher(queue, [&] {
    std::lock_guard lock(mutex);
    ++wakes;
    woken.notify_all();
  });
  watcher.send({{1, file.string(), file_stamp(file.string()), 1}});
  const fs::path replacement = tmp.path / "new.pdf";
  write(replacement, "%PDF-1.4 two, five pages\n%%EOF\n");
  touch_later(replacement, 5);
  fs::rename(replacement, file);
  {
    std::unique_lock lock(mutex);
    // A hang guard only: the report comes after two polls.
    ASSERT_TRUE(woken.wait_for(lock, std::chrono::seconds(30), [&] { return wakes > 0; }));
  }
  auto changes = queue->take_all();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(std::string(changes[0].bytes->begin(), changes[0].bytes->end()), "%PDF-1.4 two, five pages\n%%EOF\n");
  watcher.send({});  // stops polling; the destructor ends the thread
}

}  // namespace
}  // namespace quill::ui::files
