#include <gtest/gtest.h>

#include <testkit/pdf_folders.hpp>

#include <algorithm>
#include <filesystem>

#include "engine/accessibility_fixes.hpp"
#include "engine/page_operations.hpp"
#include "engine/session.hpp"
#include "engine/session_queries.hpp"
#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr std::uintmax_t max_file_size = 4 * 1024 * 1024;

// Every query answers on every real file that opens, and the answers agree
// with what the open learned: a box per page, bookmarks on pages that exist.
TEST(SessionQueriesCorpus, EveryOpenedFileAnswers) {
  const fs::path root = QUILL_CORPUS_DIR;
  std::error_code error;
  if (!fs::is_directory(root, error)) GTEST_SKIP() << "corpus missing";
  const std::vector<fs::path> files = testkit::pdfs_under({root}, max_file_size);
  std::size_t opened = 0, encrypted = 0;
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    Session session;
    auto id = open_into(session, read_file(path), std::nullopt, path.filename().string());
    if (!id) continue;
    ++opened;
    const OpenDocument& record = *session.find(*id);
    if (security_summary(record)) ++encrypted;
    EXPECT_FALSE(tab_title(record).empty());
    (void)check_copy_allowed(record);
    (void)has_permission_restrictions(record);
    (void)can_assemble_pages(record);
    (void)count_redaction_marks(record);
    (void)load_warnings(record);
    (void)initial_view(record);
    const auto boxes = page_boxes(record);
    if (record.document && !boxes.empty()) EXPECT_EQ(boxes.size(), record.page_count());
    for (const BookmarkTitle& entry : bookmark_titles_by_page(session, *id))
      EXPECT_LT(entry.page, std::max<std::uint64_t>(record.page_count(), 1));
    const auto upward = pages_with_upward_text(session, *id, {0, 1, 2});
    if (record.document) EXPECT_EQ(upward.size(), record.page_count());
    EXPECT_TRUE(accessibility_fix(record, 5, std::nullopt));
  }
  EXPECT_GT(opened, files.size() / 2);
  RecordProperty("encrypted", static_cast<int>(encrypted));
}

}  // namespace
}  // namespace quill::engine
