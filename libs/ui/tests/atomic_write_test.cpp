#include "ui/files/atomic_write.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "test_files.hpp"
#include "ui/files/mail_attachments.hpp"

namespace quill::ui::files {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

std::string contents(const fs::path& file) { return testing::read_all(file); }

std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> names;
  for (auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

struct stat stat_of(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st;
}

TEST(AtomicWrite, ReplacesAPrivateFileWithANewInodeThatStaysPrivate) {
  TempFolder tmp;
  fs::path target = tmp.path / "w.pdf";
  std::ofstream(target) << "A";
  ::chmod(target.c_str(), 0600);
  const ino_t before = stat_of(target).st_ino;
  ASSERT_TRUE(write_file_atomically(target.string(), "B"));
  EXPECT_EQ(contents(target), "B");
  EXPECT_EQ(stat_of(target).st_mode & 0777, 0600u);
  EXPECT_NE(stat_of(target).st_ino, before);
  EXPECT_EQ(listing(tmp.path), std::set<std::string>{"w.pdf"});
}

TEST(AtomicWrite, NewFilesTakeTheRequestedModeAndForcedModesWin) {
  TempFolder tmp;
  WriteOptions secret;
  secret.new_file_mode = 0600;
  ASSERT_TRUE(write_file_atomically((tmp.path / "settings.json").string(), "{}", secret));
  EXPECT_EQ(stat_of(tmp.path / "settings.json").st_mode & 0777, 0600u);

  fs::path shared = tmp.path / "control.json";
  std::ofstream(shared) << "old";
  ::chmod(shared.c_str(), 0644);
  ASSERT_TRUE(write_file_atomically(shared.string(), "{}", secret));
  EXPECT_EQ(stat_of(shared).st_mode & 0777, 0644u);  // an existing file keeps its mode
  secret.force_mode = true;
  ASSERT_TRUE(write_file_atomically(shared.string(), "{}", secret));
  EXPECT_EQ(stat_of(shared).st_mode & 0777, 0600u);
}

TEST(AtomicWrite, RefusesAReadOnlyFileBeforeCreatingAnything) {
  // Also as root, who could write it: the permission bits decide.
  TempFolder tmp;
  fs::path target = tmp.path / "r.pdf";
  std::ofstream(target) << "A";
  ::chmod(target.c_str(), 0444);
  auto written = write_file_atomically(target.string(), "B");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text, "the file is read-only; save a copy with Save As");
  EXPECT_EQ(written.error().code, EACCES);
  EXPECT_EQ(contents(target), "A");
  EXPECT_EQ(listing(tmp.path), std::set<std::string>{"r.pdf"});
}

TEST(AtomicWrite, WritesThroughALinkIntoItsRealFile) {
  TempFolder tmp;
  fs::create_directories(tmp.path / "real");
  fs::path real = tmp.path / "real" / "doc.pdf";
  std::ofstream(real) << "A";
  ::chmod(real.c_str(), 0640);
  fs::create_symlink("real/doc.pdf", tmp.path / "link.pdf");
  ASSERT_TRUE(write_file_atomically((tmp.path / "link.pdf").string(), "B"));
  EXPECT_TRUE(fs::is_symlink(tmp.path / "link.pdf"));
  EXPECT_EQ(contents(real), "B");
  EXPECT_EQ(stat_of(real).st_mode & 0777, 0640u);
  EXPECT_EQ(listing(tmp.path / "real"), std::set<std::string>{"doc.pdf"});
}

TEST(AtomicWrite, TakenNamesAreSkippedAndSixteenTakenNamesFail) {
  TempFolder tmp;
  fs::path target = tmp.path / "t.pdf";
  std::ofstream(target) << "A";
  WriteOptions options;
  options.attempt_value = [](int attempt) { return 0x1000u + static_cast<std::uint64_t>(attempt); };
  std::ofstream(tmp.path / temporary_file_name("t.pdf", 0x1000)) << "someone else's";
  ASSERT_TRUE(write_file_atomically(target.string(), "B", options));
  EXPECT_EQ(contents(target), "B");
  EXPECT_EQ(listing(tmp.path).size(), 2u);  // the other file stays, ours is gone

  for (int attempt = 1; attempt < kTemporaryNameAttempts; ++attempt)
    std::ofstream(tmp.path / temporary_file_name("t.pdf", 0x1000u + attempt)) << "x";
  auto written = write_file_atomically(target.string(), "C", options);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text, "every temporary file name tried is taken");
  EXPECT_EQ(contents(target), "B");
  EXPECT_EQ(contents(tmp.path / temporary_file_name("t.pdf", 0x1000)), "someone else's");
}

TEST(AtomicWrite, AFailedRenameLeavesNoTemporaryFile) {
  TempFolder tmp;
  fs::create_directory(tmp.path / "t");  // a folder in the way makes each rename fail
  fs::create_directory(tmp.path / "t" / "x");
  auto written = write_file_atomically((tmp.path / "t").string(), "B");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, EISDIR);
  EXPECT_EQ(listing(tmp.path), std::set<std::string>{"t"});
}

TEST(AtomicWrite, AFailedWriteLeavesTheOriginalAndNoTemporaryFile) {
  TempFolder tmp;
  fs::path target = tmp.path / "big.pdf";
  std::ofstream(target) << "original";
  // A file-size limit makes the write itself fail part-way (EFBIG).
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto written = write_file_atomically(target.string(), std::string(100000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, EFBIG);
  EXPECT_EQ(contents(target), "original");
  EXPECT_EQ(listing(tmp.path), std::set<std::string>{"big.pdf"});
}

TEST(AtomicWrite, MissingFolderAndBareNames) {
  TempFolder tmp;
  auto written = write_file_atomically((tmp.path / "missing" / "t.pdf").string(), "B");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text, "No such file or directory");

  char old_dir[4096];
  ASSERT_TRUE(::getcwd(old_dir, sizeof old_dir));
  ASSERT_EQ(::chdir(tmp.path.c_str()), 0);
  auto bare = write_file_atomically("bare.pdf", "B");
  ASSERT_EQ(::chdir(old_dir), 0);
  ASSERT_TRUE(bare);
  EXPECT_EQ(contents(tmp.path / "bare.pdf"), "B");
}

TEST(AtomicWrite, TemporaryNames) {
  struct Case {
    std::string name;
    std::string part;
  };
  const std::string euro = "\xE2\x82\xAC";  // three bytes
  std::string euros;
  for (int i = 0; i < 50; ++i) euros += euro;  // 150 bytes: 42 characters fit in 128
  std::string fitting;
  for (int i = 0; i < 42; ++i) fitting += euro;
  const Case cases[] = {
      {"doc.pdf", "doc.pdf"},
      {std::string(200, 'a'), std::string(128, 'a')},
      {euros, fitting},
      {"", "save"},
      {"bad\xFF.pdf", "save"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(temporary_file_name(c.name, 0xabc), "." + c.part + ".brightfolio-0000000000000abc.tmp") << c.name;
  EXPECT_EQ(temporary_file_name("c.json", 1, "."), ".c.json.0000000000000001.tmp");
}

TEST(MailAttachments, RecognisesTheCacheFoldersInAnyCase) {
  const std::pair<std::string, bool> cases[] = {
      {R"(C:\Users\Ann\AppData\Local\Microsoft\Windows\INetCache\Content.Outlook\AB12\a.pdf)", true},
      {"c:/users/ann/appdata/local/microsoft/windows/inetcache/content.outlook/ab12/a.pdf", true},
      {R"(C:\Users\Ann\Temporary Internet Files\Content.Outlook\X\a.pdf)", true},
      {R"(C:\Users\Ann\AppData\Local\Microsoft.OutlookForWindows\a.pdf)", true},
      {R"(C:\Users\Ann\AppData\Local\Microsoft.OutlookForWindowsX\a.pdf)", false},
      {"/Users/ann/Library/Containers/com.apple.mail/Data/Library/Mail Downloads/1/a.pdf", true},
      {R"(C:\Users\Ann\Documents\a.pdf)", false},
      {"/home/ann/a.pdf", false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(is_mail_attachment_path(path), expected) << path;
}

}  // namespace
}  // namespace quill::ui::files
