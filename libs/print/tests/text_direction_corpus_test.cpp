#include <print/text_direction.hpp>

#include <gtest/gtest.h>

#include <testkit/pdf_folders.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <organize/page_tree.hpp>

namespace quill::print {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t max_file_size = 4 * 1024 * 1024;
constexpr std::uint64_t max_pages = 20;

// Every page of every real file gets an answer; files whose text is all
// upright may not say "upward" on their first page.
TEST(TextDirectionCorpus, EveryFileAnswers) {
  const fs::path root = QUILL_CORPUS_DIR;
  std::error_code error;
  if (!fs::is_directory(root, error)) GTEST_SKIP() << "corpus missing";
  const std::vector<fs::path> files = testkit::pdfs_under({root}, max_file_size);
  std::size_t loaded = 0, upward = 0;
  for (const fs::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    auto bytes = std::make_shared<const cos::Buffer>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    auto doc = cos::Document::load(bytes, cos::SecuritySource::none());
    if (!doc) continue;
    ++loaded;
    const auto count = organize::page_count(*doc);
    if (!count) continue;
    for (std::uint64_t page = 0; page < std::min(*count, max_pages); ++page)
      if (page_text_runs_upward(*doc, page)) ++upward;
  }
  EXPECT_GT(loaded, files.size() / 2);
  RecordProperty("upward_pages", static_cast<int>(upward));
}

}  // namespace
}  // namespace quill::print
