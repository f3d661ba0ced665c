#include "ui/portable.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace quill::ui;

namespace {
struct TempFolder {
  fs::path path;
  TempFolder() {
    char name[] = "/tmp/ui-portable-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, ec);
    fs::remove_all(path, ec);
  }
};
}  // namespace

TEST(Portable, NoMarkerIsOff) {
  TempFolder tmp;
  auto state = decide_portable_state(tmp.path);
  EXPECT_FALSE(state.data_folder);
  EXPECT_FALSE(state.off_reason);
  EXPECT_FALSE(fs::exists(tmp.path / "PDF QuilloraData"));
  EXPECT_FALSE(decide_portable_state(std::nullopt).data_folder);
}

TEST(Portable, MarkerMakesTheFolderAndRemovesTheProbe) {
  TempFolder tmp;
  std::ofstream(tmp.path / "PDF Quillora.portable");
  fs::create_directories(tmp.path / "PDF QuilloraData");
  std::ofstream(tmp.path / "PDF QuilloraData" / ".write-test") << "left over";
  auto state = decide_portable_state(tmp.path);
  ASSERT_TRUE(state.data_folder);
  EXPECT_EQ(*state.data_folder, tmp.path / "PDF QuilloraData");
  EXPECT_FALSE(fs::exists(tmp.path / "PDF QuilloraData" / ".write-test"));
}

TEST(Portable, FolderNamedLikeTheMarkerIsNoMarker) {
  TempFolder tmp;
  fs::create_directories(tmp.path / "portable.txt");
  EXPECT_FALSE(decide_portable_state(tmp.path).data_folder);
  std::ofstream(tmp.path / "PDF Quillora.portable");
  EXPECT_TRUE(decide_portable_state(tmp.path).data_folder);
}

TEST(Portable, FileInPlaceOfTheFolderTurnsItOffWithAReason) {
  TempFolder tmp;
  std::ofstream(tmp.path / "portable.txt");
  std::ofstream(tmp.path / "PDF Quillora.portable");
  std::ofstream(tmp.path / "PDF QuilloraData") << "a file";
  auto state = decide_portable_state(tmp.path);
  EXPECT_FALSE(state.data_folder);
  ASSERT_TRUE(state.off_reason);
  EXPECT_EQ(state.off_reason->marker, tmp.path / "portable.txt");
  EXPECT_EQ(state.off_reason->folder, tmp.path / "PDF QuilloraData");
  EXPECT_FALSE(state.off_reason->error.empty());
}

TEST(Portable, UnwritableFolderTurnsItOff) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  TempFolder tmp;
  std::ofstream(tmp.path / "portable.txt");
  fs::create_directories(tmp.path / "PDF QuilloraData");
  fs::permissions(tmp.path / "PDF QuilloraData", fs::perms::owner_read | fs::perms::owner_exec);
  auto state = decide_portable_state(tmp.path);
  EXPECT_FALSE(state.data_folder);
  ASSERT_TRUE(state.off_reason);
  fs::permissions(tmp.path / "PDF QuilloraData", fs::perms::owner_all);
}
