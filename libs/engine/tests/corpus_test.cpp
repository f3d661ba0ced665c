#include <gtest/gtest.h>

#include <testkit/pdf_folders.hpp>

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

namespace fs = std::filesystem;
using namespace test;

// Files above this size are left to the renderer's own corpus tests.
constexpr std::uintmax_t max_file_size = 4 * 1024 * 1024;

std::vector<fs::path> corpus_files() { return testkit::pdfs_under({QUILL_CORPUS_DIR}, max_file_size); }

// The passwords of the encrypted files of the pdf.js manifest, by file name.
std::map<std::string, std::string> manifest_passwords() {
  std::map<std::string, std::string> out;
  const fs::path manifest = fs::path(QUILL_CORPUS_DIR) / "pdfjs" / "manifest.json";
  if (!fs::exists(manifest) || !have_tool("python3")) return out;
  auto listed =
      run("python3 -c 'import json,sys,os\nfor e in json.load(open(sys.argv[1])):\n  p=e.get(\"password\")\n  "
          "f=e.get(\"file\")\n  if p and f: print(os.path.basename(f)+\"\\t\"+p)' '" +
          manifest.string() + "'");
  std::size_t start = 0;
  while (start < listed.out.size()) {
    std::size_t end = listed.out.find('\n', start);
    if (end == std::string::npos) end = listed.out.size();
    const std::string line = listed.out.substr(start, end - start);
    if (auto tab = line.find('\t'); tab != std::string::npos) out.emplace(line.substr(0, tab), line.substr(tab + 1));
    start = end + 1;
  }
  return out;
}

// Every real file opens or fails with a clear error; a file that opens saves
// its own bytes untouched, and an edit followed by a save either works and
// keeps the original bytes in front, or fails with an error.
TEST(Corpus, OpenSaveAndEditEveryFile) {
  auto files = corpus_files();
  if (files.empty()) GTEST_SKIP() << "corpus missing";
  const auto passwords = manifest_passwords();
  std::size_t opened = 0, editable = 0, appended = 0, with_password = 0;
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    Session session;
    session.clock.now = [] { return std::int64_t{1700000000}; };
    const std::string input = read_file(path);
    const cos::BufferPtr bytes = buffer_of(input);
    std::optional<std::string> password;
    auto record = open_document(session.open_options(), path.filename().string(), path.string(), bytes, password);
    if (!record && record.error().kind == OpenError::Kind::PasswordRequired) {
      if (auto it = passwords.find(path.filename().string()); it != passwords.end()) {
        password = it->second;
        record = open_document(session.open_options(), path.filename().string(), path.string(), bytes, password);
        if (record) ++with_password;
      }
    }
    if (!record) {
      EXPECT_FALSE(record.error().message().empty());
      continue;
    }
    ++opened;
    record->id = 1;
    session.documents.push_back(std::move(*record));
    OpenDocument& opened_record = session.documents.back();
    if (!opened_record.document) {
      EXPECT_TRUE(opened_record.not_editable_reason);
      continue;
    }
    ++editable;
    auto saved = session.save_to_bytes(1);
    if (appendable(opened_record) && opened_record.file_bytes == bytes) {
      ASSERT_TRUE(saved);
      EXPECT_EQ(*saved, bytes);
    }

    auto edited = session.apply_edit(1, op::Batch{"nothing", {}});
    if (!edited) continue;
    auto after = session.save_to_bytes(1);
    if (!after) {
      EXPECT_TRUE(after.error().is<Error::WriteFailed>()) << after.error().message();
      continue;
    }
    if (appendable(opened_record) && opened_record.document->file == bytes) {
      EXPECT_EQ(string_of(**after).substr(0, input.size()), input);
      ++appended;
    }
  }
  EXPECT_GT(opened, files.size() / 2);
  EXPECT_GT(appended, editable / 2);
  if (!passwords.empty()) {
    EXPECT_GT(with_password, 0u);
  }
}

}  // namespace
}  // namespace quill::engine
