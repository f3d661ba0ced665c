#include <gtest/gtest.h>
#include <unistd.h>

#include "test_files.hpp"
#include "ui/app.hpp"
#include "ui/files/stored_path.hpp"
#include "ui/settings/settings_json.hpp"

namespace quill::ui {
namespace {

using namespace testing;

// A copy of the sample with `pages` pages.
fs::path pages_file(const fs::path& folder, const std::string& name, int pages) {
  const fs::path file = folder / name;
  std::string list;
  for (int i = 0; i < pages; ++i) list += " " + quoted(kSample) + " 1";
  EXPECT_EQ(run("qpdf --empty --pages" + list + " -- " + quoted(file)), 0);
  return file;
}

std::optional<std::size_t> tab_of(const App& app, const fs::path& file) {
  for (std::size_t i = 0; i < app.tabs.size(); ++i)
    if (app.session.find(app.tabs[i].document_id)->path == file.string()) return i;
  return std::nullopt;
}

TEST(StoredPath, AbsoluteWithoutDotPartsAndEmptyStaysEmpty) {
  EXPECT_EQ(files::stored_path(""), "");
  EXPECT_EQ(files::stored_path("/a/./b.pdf"), "/a/b.pdf");
  EXPECT_EQ(files::stored_path("/a/../b.pdf"), "/a/../b.pdf");
  EXPECT_EQ(files::stored_path("x.pdf"), (fs::current_path() / "x.pdf").string());
  EXPECT_EQ(files::stored_path("/a/\xff.pdf"), "/a/\xEF\xBF\xBD.pdf");
}

TEST(LastSession, TheRecordListsTheFirst64FilesAndTheActiveOne) {
  TempFolder tmp;
  App app;
  // A document made in memory neither counts nor is listed.
  const std::string sample = read_all(kSample);
  ASSERT_TRUE(app.open_bytes_now("new.pdf", std::nullopt,
                                 std::make_shared<const cos::Buffer>(cos::Buffer(sample.begin(), sample.end())),
                                 std::nullopt, true));
  for (int i = 0; i < 70; ++i) {
    const fs::path file = tmp.path / ("f" + std::to_string(i) + ".pdf");
    fs::copy_file(kSample, file);
    ASSERT_EQ(app.open_path(file.string()), OpenOutcome::Opened);
  }
  app.active_tab = 3;
  SessionFiles record = app.last_session_record();
  ASSERT_EQ(record.files.size(), 64u);
  EXPECT_EQ(record.files[0].first, (tmp.path / "f0.pdf").string());
  EXPECT_EQ(record.files[63].first, (tmp.path / "f63.pdf").string());
  EXPECT_EQ(record.active, std::optional<std::string>((tmp.path / "f2.pdf").string()));
  app.active_tab = 0;
  EXPECT_FALSE(app.last_session_record().active);
}

class Reopen : public ::testing::Test {
 protected:
  TempFolder tmp;
  fs::path eight, five, gone;
  void SetUp() override {
    if (!have_qpdf()) GTEST_SKIP() << "qpdf is needed to make the files";
    eight = pages_file(tmp.path, "eight.pdf", 8);
    five = pages_file(tmp.path, "five.pdf", 5);
    gone = pages_file(tmp.path, "gone.pdf", 2);
  }
};

TEST_F(Reopen, ARestartReopensTheTabsOnTheirPagesAndTheActiveOne) {
  std::string stored;
  {
    App first;
    first.reopen_last_session = true;
    for (const fs::path& file : {eight, five, gone}) ASSERT_EQ(first.open_path(file.string()), OpenOutcome::Opened);
    first.tabs[0].go_to_page(6);
    first.tabs[1].go_to_page(2);
    first.active_tab = 0;
    stored = Settings::write_json(first);
  }
  fs::remove(gone);

  App second;
  Settings::read_json(second, stored);
  ASSERT_TRUE(second.reopen_last_session);
  ASSERT_EQ(second.loaded_session.files.size(), 3u);
  second.reopen_last_session_files({});
  ASSERT_EQ(second.tabs.size(), 2u);  // the deleted file is left out
  EXPECT_TRUE(second.status.text.empty()) << second.status.text;
  EXPECT_FALSE(second.startup_notice);
  auto a = tab_of(second, eight), b = tab_of(second, five);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(second.tabs[*a].current_page, 6u);
  EXPECT_EQ(second.tabs[*b].current_page, 2u);
  EXPECT_EQ(second.tabs[*a].back_history, (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(second.active_tab, a);
  EXPECT_TRUE(second.session_reopens.empty());
  EXPECT_TRUE(second.loaded_session.files.empty());  // taken
}

TEST_F(Reopen, CommandLineAndRecoveredFilesOpenOnceAndPagesAreLimited) {
  App app;
  app.reopen_last_session = true;
  app.loaded_session.files = {{eight.string(), 3}, {five.string(), 11}, {gone.string(), 1}};
  app.loaded_session.active = five.string();
  open::RecoveryMeta recovered;
  recovered.path = gone.string();
  app.recovered_documents.push_back(recovered);
  // As the start does: the last session first, then the command line.
  const std::vector<std::string> command_line{eight.string()};
  app.reopen_last_session_files(command_line);
  for (const auto& path : command_line) app.open_path(path);
  ASSERT_EQ(app.tabs.size(), 2u);
  EXPECT_FALSE(tab_of(app, gone));
  auto b = tab_of(app, five);
  ASSERT_TRUE(b);
  EXPECT_EQ(app.tabs[*b].current_page, 4u);  // its last page
  EXPECT_EQ(app.tabs[*tab_of(app, eight)].current_page, 0u);
}

TEST_F(Reopen, FoldersLinksAndTheSettingOffAreSkipped) {
  const fs::path link = tmp.path / "link.pdf";
  fs::create_symlink(eight, link);
  {
    App app;
    app.reopen_last_session = true;
    app.loaded_session.files = {{tmp.path.string(), 0}, {link.string(), 0}, {(tmp.path / "none.pdf").string(), 0}};
    app.reopen_last_session_files({});
    EXPECT_TRUE(app.tabs.empty());
    EXPECT_TRUE(app.status.text.empty());
  }
  App off;
  off.loaded_session.files = {{eight.string(), 2}};
  off.reopen_last_session_files({});
  EXPECT_TRUE(off.tabs.empty());
  EXPECT_TRUE(off.loaded_session.files.empty());
}

TEST_F(Reopen, TheClosingWindowsSessionIsWrittenOnceTheWindowCloses) {
  App app;
  app.reopen_last_session = true;
  ASSERT_EQ(app.open_path(eight.string()), OpenOutcome::Opened);
  app.closing_session = app.last_session_record();
  app.close_tab(0);
  EXPECT_EQ(nlohmann::json::parse(Settings::write_json(app))["last_session"]["files"].size(), 0u);
  app.window_closing = true;
  auto session = nlohmann::json::parse(Settings::write_json(app))["last_session"];
  ASSERT_EQ(session["files"].size(), 1u);
  EXPECT_EQ(session["files"][0]["path"], eight.string());
  EXPECT_EQ(session["active"], eight.string());
}

TEST_F(Reopen, TheCloseButtonKeepsTheSessionAndDropsSnapshotsOnlyWithoutUnsavedWork) {
  App app;
  app.reopen_last_session = true;
  app.recovery = recovery::RecoveryStore{tmp.path / "Recovery"};
  ASSERT_EQ(app.open_path(eight.string()), OpenOutcome::Opened);
  app.tabs[0].go_to_page(4);
  const std::uint64_t id = app.tabs[0].document_id;
  const std::string key = "1-2-3";
  ASSERT_FALSE(recovery::write_snapshot(app.recovery->folder, recovery::RecoveryMeta{key, "eight.pdf", {}, 1, false, {}}, "%PDF"));
  app.recovery_keys[id] = key;
  app.session.find(id)->modified = true;
  EXPECT_FALSE(app.close_requested());  // the quit prompt asks first
  EXPECT_TRUE(fs::exists(recovery::snapshot_path(app.recovery->folder, key)));  // unsaved work stays recoverable
  app.abandon_quit();
  app.session.find(id)->modified = false;
  EXPECT_TRUE(app.close_requested());
  EXPECT_FALSE(fs::exists(recovery::snapshot_path(app.recovery->folder, key)));
  EXPECT_TRUE(app.recovery_keys.empty());
  app.tabs.clear();  // closed after the close began
  auto session = nlohmann::json::parse(Settings::write_json(app))["last_session"];
  ASSERT_EQ(session["files"].size(), 1u);
  EXPECT_EQ(session["files"][0]["page"], 4);
}

}  // namespace
}  // namespace quill::ui
