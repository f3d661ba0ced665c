#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include "test_files.hpp"
#include "ui/app.hpp"

namespace quill::ui {
namespace {

using namespace testing;

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

// An app with a recovery folder and one opened copy of the sample with an unsaved change.
void start_with_change(App& app, const fs::path& folder, const fs::path& file) {
  app.recovery = recovery::RecoveryStore{folder};
  app.load_recovery_journal();
  ASSERT_EQ(app.open_path(file.string()), OpenOutcome::Opened);
  engine::OpenDocument* document = app.session.find(app.tabs.back().document_id);
  document->modified = true;
  document->edit_counter += 1;
}

shell::FrameContext frame_at(double seconds) {
  shell::FrameContext frame;
  frame.time = seconds;
  frame.repaint = std::make_shared<shell::RepaintHandle>();
  return frame;
}

TEST(RecoveryApp, SnapshotsAfterSixtySecondsAndARestartOffersThemOnlyOnceTheWriterIsGone) {
  TempFolder tmp;
  const fs::path folder = tmp.path / "Recovery";
  const fs::path file = tmp.path / "w.pdf";
  fs::copy_file(kSample, file);

  App first;
  start_with_change(first, folder, file);
  ASSERT_TRUE(first.recovery->lock);
  first.run_snapshot_pass(frame_at(30));
  EXPECT_TRUE(first.recovery_keys.empty());
  first.run_snapshot_pass(frame_at(61));
  ASSERT_EQ(first.recovery_keys.size(), 1u);
  const std::string key = first.recovery_keys.begin()->second;
  const fs::path snapshot = folder / (key + ".pdf");
  EXPECT_EQ(read_all(snapshot), read_all(kSample));
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(snapshot), 0600u);
  EXPECT_EQ(mode_of(folder / (key + ".json")), 0600u);
  if (have_qpdf()) {
    EXPECT_EQ(run("qpdf --check " + quoted(snapshot) + " >/dev/null"), 0);
  }
  auto meta = recovery::read_recovery_meta(read_all(folder / (key + ".json")));
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->path, file.string());
  EXPECT_EQ(meta->instance, first.recovery->lock->name());

  // A second process beside the first offers nothing of it.
  App beside;
  beside.recovery = recovery::RecoveryStore{folder};
  beside.load_recovery_journal();
  EXPECT_TRUE(beside.recovered_documents.empty());
  EXPECT_FALSE(beside.open_dialog);

  // No change since: the next pass writes nothing new.
  fs::remove(snapshot);
  first.run_snapshot_pass(frame_at(125));
  EXPECT_FALSE(fs::exists(snapshot));
  // Closing the tab removes its snapshot files.
  first.run_snapshot_pass(frame_at(125));
  first.session.find(first.tabs.back().document_id)->edit_counter += 1;
  first.run_snapshot_pass(frame_at(190));
  EXPECT_TRUE(fs::exists(snapshot));
  first.forget_recovery_snapshot(first.tabs.back().document_id);
  EXPECT_FALSE(fs::exists(snapshot));
  EXPECT_FALSE(fs::exists(folder / (key + ".json")));
}

TEST(RecoveryApp, ACrashedWritersSnapshotIsOfferedAndRecoveredByteForByte) {
  TempFolder tmp;
  const fs::path folder = tmp.path / "Recovery";
  const fs::path file = tmp.path / "w.pdf";
  fs::copy_file(kSample, file);

  // The writer ends without any clean-up, as after kill -9: its lock file stays, unlocked.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    App writer;
    start_with_change(writer, folder, file);
    writer.run_snapshot_pass(frame_at(61));
    ::_exit(writer.recovery_keys.size() == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string lock_name;  // the claim number goes on from this process's own
  for (auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(fmt::format("instance-{}-", child)))
      lock_name = entry.path().filename().string();
  ASSERT_FALSE(lock_name.empty());

  App next;
  next.recovery = recovery::RecoveryStore{folder};
  next.load_recovery_journal();
  ASSERT_EQ(next.recovered_documents.size(), 1u);
  EXPECT_EQ(next.open_dialog, (DialogState{dialog_kind::Recovery, 0}));
  EXPECT_FALSE(fs::exists(folder / lock_name));  // stale: deleted
  const recovery::RecoveryMeta record = next.recovered_documents.front();
  EXPECT_EQ(record.name, "w.pdf");

  next.recover_documents(next.recovered_documents);
  ASSERT_EQ(next.tabs.size(), 1u);
  const engine::OpenDocument* document = next.session.find(next.tabs[0].document_id);
  EXPECT_TRUE(document->modified);
  EXPECT_EQ(document->path, file.string());
  EXPECT_EQ(next.recovery_keys.at(document->id), record.key);
  ASSERT_TRUE(document->file_bytes);
  EXPECT_EQ(std::string(document->file_bytes->begin(), document->file_bytes->end()), read_all(kSample));

  // Discarding removes the files.
  next.discard_recovered_documents({record});
  EXPECT_FALSE(fs::exists(folder / (record.key + ".pdf")));
}

}  // namespace
}  // namespace quill::ui
