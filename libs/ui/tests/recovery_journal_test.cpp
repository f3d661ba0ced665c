#include "ui/recovery/recovery_journal.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <set>

#include "test_files.hpp"

namespace quill::ui::recovery {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(RecoveryMeta, WritesPrettyInTableOrderAndReadsBack) {
  RecoveryMeta meta{"1700000000-42-3", "Plan \"A\".pdf", "/home/ann/Plan.pdf", 1700000000, true, "instance-42-0.lock"};
  const std::string text = write_recovery_meta(meta);
  EXPECT_EQ(text,
            "{\n  \"key\": \"1700000000-42-3\",\n  \"name\": \"Plan \\\"A\\\".pdf\",\n  \"path\": \"/home/ann/Plan.pdf\",\n"
            "  \"saved_at\": 1700000000,\n  \"encrypted\": true,\n  \"instance\": \"instance-42-0.lock\"\n}");
  EXPECT_EQ(read_recovery_meta(text), meta);

  RecoveryMeta bare{"k", "Untitled", std::nullopt, 0, false, std::nullopt};
  const std::string bare_text = write_recovery_meta(bare);
  EXPECT_NE(bare_text.find("\"path\": null"), std::string::npos);
  EXPECT_NE(bare_text.find("\"instance\": null"), std::string::npos);
  EXPECT_EQ(read_recovery_meta(bare_text), bare);
}

TEST(RecoveryMeta, TheRecordIsPythonsIndentedDumpOfItself) {
  if (testing::run("python3 --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is needed";
  TempFolder tmp;
  const fs::path file = tmp.path / "record.json";
  RecoveryMeta meta{"1-2-3", "Pl\u00e4n \u65e5\u672c \x01 \\ \"q\".pdf", std::nullopt, 7, false, "instance-2-0.lock"};
  testing::write_all(file, write_recovery_meta(meta));
  EXPECT_EQ(testing::run("python3 -c 'import json,sys; t=open(sys.argv[1],encoding=\"utf-8\").read(); "
                         "sys.exit(0 if json.dumps(json.loads(t), indent=2, ensure_ascii=False) == t else 1)' " +
                         testing::quoted(file)),
            0)
      << write_recovery_meta(meta);
}

TEST(RecoveryMeta, ReadsLenientlyAndNamesWhatIsWrong) {
  struct Case {
    std::string text;
    std::string error;  // empty: reads
  };
  const Case cases[] = {
      {R"({"encrypted":false,"saved_at":5,"name":"n","key":"k","pages":[1,{"x":2}]})", ""},
      {R"(["k","n",null,5,false,null])", ""},
      {R"(["k","n",null,5,false])", "invalid length 5, expected struct RecoveryMeta with 6 elements"},
      {R"(["k","n",null,5,false,null,1])", "invalid length 7, expected struct RecoveryMeta with 6 elements"},
      {R"({"key":"k","name":"n","saved_at":5})", "missing field `encrypted`"},
      {R"({"key":"k","key":"j","name":"n","saved_at":5,"encrypted":false})", "duplicate field `key`"},
      {R"({"key":"k","name":"n","saved_at":-5,"encrypted":false})",
       "invalid type for `saved_at`, expected a non-negative integer"},
      {R"({"key":"k","name":"n","saved_at":5,"encrypted":"no"})", "invalid type for `encrypted`, expected a boolean"},
      {R"({"key":1,"name":"n","saved_at":5,"encrypted":false})", "invalid type for `key`, expected a string"},
      {R"({"key":"k"} x)", "the record is not valid JSON"},
      {std::string(200, '[') + std::string(200, ']'), "the record is nested too deeply"},
  };
  for (const Case& c : cases) {
    auto meta = read_recovery_meta(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(meta) << c.text << ": " << meta.error();
      EXPECT_EQ(meta->key, "k");
      EXPECT_EQ(meta->saved_at, 5u);
    } else {
      ASSERT_FALSE(meta) << c.text;
      EXPECT_EQ(meta.error(), c.error) << c.text;
    }
  }
}

TEST(RecoveryJournal, ClaimsAPrivateFolderAndReleasesTheLock) {
  TempFolder tmp;
  const fs::path folder = tmp.path / "PDF Quillora" / "Recovery";
  std::string first_name;
  {
    auto first = claim_instance(folder);
    ASSERT_TRUE(first);
    first_name = first->name();
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_TRUE(first_name.starts_with(fmt::format("instance-{}-", ::getpid())));
    auto second = claim_instance(folder);
    ASSERT_TRUE(second);
    EXPECT_NE(second->name(), first_name);  // the claim number grows per process
    EXPECT_FALSE(is_offered(folder, first_name, second->name()));  // held: its writer runs
    EXPECT_TRUE(is_offered(folder, first_name, first_name));       // our own name
  }
  EXPECT_FALSE(fs::exists(folder / first_name));
}

TEST(RecoveryJournal, TheOwnerTest) {
  TempFolder tmp;
  const fs::path folder = tmp.path;
  // A lock file left by a crashed writer: offered, and the stale file goes.
  std::ofstream(folder / "instance-7-0.lock");
  EXPECT_TRUE(is_offered(folder, std::string("instance-7-0.lock"), std::nullopt));
  EXPECT_FALSE(fs::exists(folder / "instance-7-0.lock"));
  // Held by another open description (another process in real life): not offered, not touched.
  platform::FileLock holder;
  ASSERT_TRUE(holder.open(folder / "instance-8-0.lock"));
  ASSERT_EQ(holder.try_lock(), platform::FileLock::Attempt::Locked);
  EXPECT_FALSE(is_offered(folder, std::string("instance-8-0.lock"), std::nullopt));
  EXPECT_TRUE(fs::exists(folder / "instance-8-0.lock"));
  // Names that can't be lock files are offered without opening anything.
  fs::create_directory(tmp.path / "sub");
  for (std::string name : {"instance-", "instance-8-0.lck", "instance-..lock", "instance-8/../x.lock", "other-8-0.lock",
                           "instance-9-0.lock", ""})
    EXPECT_TRUE(is_offered(folder, name, std::nullopt)) << name;
  EXPECT_TRUE(is_offered(folder, std::nullopt, std::nullopt));
}

TEST(RecoveryJournal, OffersNewestFirstWithFallbackRecords) {
  TempFolder tmp;
  const fs::path folder = tmp.path / "Recovery";
  platform::FileLock holder;
  ASSERT_TRUE(holder.open(tmp.path / "held.lock"));
  for (auto [key, at] : {std::pair{"a", 100}, {"b", 300}, {"c", 200}})
    ASSERT_FALSE(write_snapshot(folder, RecoveryMeta{key, std::string(key) + ".pdf", "/x/" + std::string(key) + ".pdf",
                                                     static_cast<std::uint64_t>(at), false, std::nullopt},
                                "%PDF-1.7"));
  EXPECT_EQ(mode_of(snapshot_path(folder, "a")), 0600u);
  EXPECT_EQ(mode_of(record_path(folder, "a")), 0600u);
  // Still running: a held lock in the folder names it.
  platform::FileLock running;
  ASSERT_TRUE(running.open(folder / "instance-99-0.lock"));
  ASSERT_EQ(running.try_lock(), platform::FileLock::Attempt::Locked);
  ASSERT_FALSE(write_snapshot(folder, RecoveryMeta{"live", "live.pdf", std::nullopt, 999, false, "instance-99-0.lock"}, "%PDF"));
  // Damaged and mismatched records, a snapshot without a record, and files that aren't snapshots.
  std::ofstream(snapshot_path(folder, "d")) << "%PDF";
  std::ofstream(record_path(folder, "d")) << R"({"key":"other","name":"n","saved_at":1,"encrypted":false})";
  std::ofstream(snapshot_path(folder, "e.v2")) << "%PDF";
  std::ofstream(folder / "f.PDF") << "%PDF";
  std::ofstream(folder / ".pdf") << "%PDF";
  fs::create_directory(folder / "g.pdf");

  auto offered = list_offered_snapshots(folder, std::nullopt);
  std::vector<std::string> keys;
  for (const auto& meta : offered) keys.push_back(meta.key);
  ASSERT_EQ(offered.size(), 5u) << fmt::format("{}", fmt::join(keys, ","));
  // The fallbacks carry the file's time (now), so they come first.
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.begin() + 2), (std::set<std::string>{"d", "e.v2"}));
  EXPECT_EQ(keys[2], "b");
  EXPECT_EQ(keys[3], "c");
  EXPECT_EQ(keys[4], "a");
  auto d = std::find_if(offered.begin(), offered.end(), [](const RecoveryMeta& m) { return m.key == "d"; });
  EXPECT_EQ(d->name, "d.pdf");
  EXPECT_FALSE(d->path);
}

TEST(RecoveryJournal, EnsureKeepsAValidRecordAndRemoveDeletesBoth) {
  TempFolder tmp;
  RecoveryMeta meta{"k", "k.pdf", std::nullopt, 5, false, std::nullopt};
  ASSERT_FALSE(write_snapshot(tmp.path, meta, "%PDF"));
  RecoveryMeta changed = meta;
  changed.name = "other";
  ensure_meta(tmp.path, changed);
  EXPECT_EQ(read_recovery_meta(testing::read_all(record_path(tmp.path, "k")))->name, "k.pdf");
  std::ofstream(record_path(tmp.path, "k")) << "{";
  ensure_meta(tmp.path, changed);
  EXPECT_EQ(read_recovery_meta(testing::read_all(record_path(tmp.path, "k")))->name, "other");
  EXPECT_TRUE(remove_snapshot(tmp.path, "k"));
  EXPECT_FALSE(fs::exists(record_path(tmp.path, "k")));
  EXPECT_FALSE(remove_snapshot(tmp.path, "k"));
}

}  // namespace
}  // namespace quill::ui::recovery
