// Page content of real PDFs that other programs made: every page parses
// completely and its written form reads back to the same operations.
#include <content/parse.hpp>
#include <content/segments.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "round_trip.hpp"
#include "test_pdf.hpp"

using namespace quill;
namespace fs = std::filesystem;

namespace {

struct PageResult {
  content::ParsedContent parsed;
  std::size_t size = 0;
};

PageResult parse_page(const content_test::PageContent& page) {
  std::vector<std::string_view> streams(page.streams.begin(), page.streams.end());
  const auto joined = content::SegmentedContent::join(streams);
  return {content::parse(joined.data, joined.segment_ends), joined.data.size()};
}

std::vector<fs::path> pdfs_under(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Well-formed files: every page's content is understood and round-trips.
void expect_clean_pages(const fs::path& path, std::uint64_t* inline_images = nullptr) {
  SCOPED_TRACE(path.string());
  const auto pdf = content_test::read_test_pdf(path.string());
  ASSERT_TRUE(pdf.has_value());
  if (pdf->encrypted) return;  // content would need the security handler
  const auto pages = content_test::page_contents(*pdf);
  EXPECT_FALSE(pages.empty());
  for (const auto& page : pages) {
    SCOPED_TRACE("page object " + std::to_string(page.page));
    EXPECT_EQ(page.failed, 0);
    const auto result = parse_page(page);
    EXPECT_EQ(result.parsed.skipped, 0u);
    EXPECT_EQ(result.parsed.segment_flags.size(), page.streams.size());
    content_test::expect_round_trip(result.parsed);
    if (inline_images != nullptr) *inline_images += result.parsed.fallback_images;
  }
}

TEST(Corpus, SampleFilesParseCompletelyAndRoundTrip) {
  const fs::path folder = fs::path(QUILL_CORPUS_DIR) / "sample-files";
  if (!fs::exists(folder)) GTEST_SKIP() << "no corpus at " << folder;
  std::uint64_t inline_images = 0;
  for (const auto& path : pdfs_under(folder)) expect_clean_pages(path, &inline_images);
  EXPECT_GT(inline_images, 0u);  // the reportlab sample draws inline images
}

TEST(Corpus, ReferenceManualsParseCompletelyAndRoundTrip) {
  // Installed by libtasn1-doc and shared-mime-info.
  const char* files[] = {"/usr/share/doc/libtasn1-doc/libtasn1.pdf",
                         "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"};
  int found = 0;
  for (const char* file : files) {
    if (!fs::exists(file)) continue;
    ++found;
    expect_clean_pages(file);
  }
  if (found == 0) GTEST_SKIP() << "reference manuals not installed";
}

// Damaged and unusual files: no crash or hang, offsets inside the data, and
// whatever was understood completely writes back faithfully.
TEST(Corpus, PdfjsFilesParseWithoutFault) {
  const fs::path folder = fs::path(QUILL_CORPUS_DIR) / "pdfjs";
  if (!fs::exists(folder)) GTEST_SKIP() << "no corpus at " << folder;
  std::size_t pages_seen = 0;
  std::size_t clean = 0;
  for (const auto& path : pdfs_under(folder)) {
    SCOPED_TRACE(path.string());
    const auto pdf = content_test::read_test_pdf(path.string());
    if (!pdf || pdf->encrypted) continue;
    for (const auto& page : content_test::page_contents(*pdf)) {
      SCOPED_TRACE("page object " + std::to_string(page.page));
      const auto result = parse_page(page);
      ++pages_seen;
      for (const auto& operation : result.parsed.operations) {
        ASSERT_LE(operation.start, operation.end);
        ASSERT_LE(operation.end, result.size);
      }
      if (result.parsed.skipped == 0 && page.failed == 0) {
        ++clean;
        content_test::expect_round_trip(result.parsed);
      }
    }
  }
  EXPECT_GT(pages_seen, 0u);
  RecordProperty("pages", std::to_string(pages_seen));
  RecordProperty("clean_pages", std::to_string(clean));
}

}  // namespace
