// Page text of real-world files against pdftotext and mutool: the words both
// programs read on a page should be among ours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "render/pdf_handle.hpp"
#include "render/search_folding.hpp"
#include "text_tools.hpp"
#include "text/unicode_text.hpp"

using namespace quill;
namespace fs = std::filesystem;

namespace {

// Pages read per file, to keep the walk short under the sanitizers.
constexpr std::size_t pages_per_file = 3;

std::vector<fs::path> pdfs_under(const fs::path& root) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Manuals that Debian ships as PDF, where installed.
std::vector<fs::path> debian_manuals() {
  std::vector<fs::path> files;
  for (const char* path : {"/usr/share/doc/libtasn1-doc/libtasn1.pdf", "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"}) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) files.push_back(path);
  }
  return files;
}

// Ligatures spelled out and quotes and dashes made plain, since the three
// readers differ in how they write them.
std::string normalised(const std::string& word) {
  static const std::pair<const char*, const char*> table[] = {
      {"\uFB00", "ff"}, {"\uFB01", "fi"}, {"\uFB02", "fl"}, {"\uFB03", "ffi"}, {"\uFB04", "ffl"},
      {"\uFB05", "st"}, {"\uFB06", "st"}, {"\u2019", "'"},  {"\u2018", "'"},   {"\u201C", "\""},
      {"\u201D", "\""}, {"\u2013", "-"},  {"\u2014", "-"},  {"\u00AD", ""},    {"\u2212", "-"},
  };
  std::string out = word;
  for (const auto& [from, to] : table) {
    for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at)) {
      out.replace(at, std::string(from).size(), to);
      at += std::string(to).size();
    }
  }
  return out;
}

std::map<std::string, long> bag(const std::vector<std::string>& words) {
  std::map<std::string, long> b;
  for (const auto& w : words) {
    const std::string n = normalised(w);
    if (!n.empty()) ++b[n];
  }
  return b;
}

// The words (as a multiset) that both other readers give.
std::map<std::string, long> common(const std::map<std::string, long>& a, const std::map<std::string, long>& b) {
  std::map<std::string, long> out;
  for (const auto& [w, n] : a) {
    const auto found = b.find(w);
    if (found != b.end()) out[w] = std::min(n, found->second);
  }
  return out;
}

struct Agreement {
  long expected = 0;  // words both other readers give
  long found = 0;     // of those, words we give as well
  std::size_t pages = 0;
  double share() const { return expected == 0 ? 1.0 : static_cast<double>(found) / static_cast<double>(expected); }
};

// Reads up to `max_pages` pages of every file with all three readers.
Agreement compare_with_tools(const std::vector<fs::path>& files, std::size_t max_pages) {
  const bool verbose = std::getenv("QUILL_CORPUS_VERBOSE") != nullptr;
  Agreement total;
  for (const fs::path& file : files) {
    const auto bytes = test::read_file(file);
    if (!bytes) continue;
    render::PdfHandle handle(test::shared(*bytes), {});
    if (!handle.is_parsed()) continue;
    const std::size_t count = std::min<std::size_t>(handle.page_count(), max_pages);
    Agreement here;
    for (std::size_t p = 0; p < count; ++p) {
      auto ours = handle.extract_text(p);
      EXPECT_TRUE(ours || ours.error().rfind("text extraction failed", 0) != 0)
          << file << " page " << p + 1 << ": " << ours.error();
      if (!ours) continue;
      const auto raw = test::pdftotext_page(*bytes, p, "-raw");
      const auto mu = test::mutool_page(*bytes, p);
      if (!raw || !mu) continue;
      const auto agreed = common(bag(test::split_words(*raw)), bag(test::split_words(*mu)));
      auto mine = bag(test::our_words(*ours));
      for (const auto& [w, n] : agreed) {
        here.expected += n;
        here.found += std::min(n, mine[w]);
      }
      ++here.pages;
    }
    total.expected += here.expected;
    total.found += here.found;
    total.pages += here.pages;
    if (verbose && here.found < here.expected) {
      std::printf("%6.2f%% %ld/%ld %s\n", 100.0 * here.share(), here.found, here.expected, file.string().c_str());
    }
  }
  return total;
}

void report(const char* name, const Agreement& a) {
  std::printf("%s: %zu pages, %ld of %ld agreed words found (%.3f%%)\n", name, a.pages, a.found, a.expected,
              100.0 * a.share());
}

bool have_tools() { return test::have_program("pdftotext") && test::have_program("mutool"); }

TEST(CorpusText, DebianManualsReadLikeTheOtherReaders) {
  const auto files = debian_manuals();
  if (files.empty()) GTEST_SKIP() << "no manuals installed";
  if (!have_tools()) GTEST_SKIP() << "pdftotext or mutool missing";
  const Agreement a = compare_with_tools(files, 1000);
  report("debian manuals", a);
  ASSERT_GT(a.expected, 0);
  EXPECT_GE(a.share(), 0.99);
}

TEST(CorpusText, SampleFilesReadLikeTheOtherReaders) {
  const auto files = pdfs_under(fs::path(QUILL_CORPUS_DIR) / "sample-files");
  if (files.empty()) GTEST_SKIP() << "no corpus at " << QUILL_CORPUS_DIR;
  if (!have_tools()) GTEST_SKIP() << "pdftotext or mutool missing";
  const Agreement a = compare_with_tools(files, pages_per_file);
  report("sample files", a);
  ASSERT_GT(a.expected, 0);
  EXPECT_GE(a.share(), 0.99);
}

TEST(CorpusText, PdfJsFilesReadLikeTheOtherReaders) {
  const auto files = pdfs_under(fs::path(QUILL_CORPUS_DIR) / "pdfjs");
  if (files.empty()) GTEST_SKIP() << "no corpus at " << QUILL_CORPUS_DIR;
  if (!have_tools()) GTEST_SKIP() << "pdftotext or mutool missing";
  const Agreement a = compare_with_tools(files, pages_per_file);
  report("pdf.js files", a);
  ASSERT_GT(a.expected, 0);
  EXPECT_GE(a.share(), 0.95);
}

std::u32string code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t pos = 0; pos < text.size();) out.push_back(render::unicode::next_code_point(text, pos));
  return out;
}

bool word_character(char32_t c) {
  return render::unicode::is_alphabetic(c) || render::unicode::is_numeric(c);
}

// Case-insensitive whole-word occurrences of `word` in `text`, as grep -iw
// counts them, with white space collapsed.
std::size_t grep_count(const std::string& text, const std::string& word) {
  std::u32string hay;
  for (char32_t c : code_points(render::fold_text_for_search(text))) {
    const bool white = render::unicode::is_white_space(c);
    if (white && !hay.empty() && hay.back() == U' ') continue;
    hay.push_back(white ? U' ' : c);
  }
  const std::u32string needle = code_points(render::fold_text_for_search(word));
  std::size_t count = 0;
  for (std::size_t at = hay.find(needle); at != std::u32string::npos; at = hay.find(needle, at + 1)) {
    const std::size_t end = at + needle.size();
    if (at > 0 && word_character(hay[at - 1])) continue;
    if (end < hay.size() && word_character(hay[end])) continue;
    ++count;
    at = end - 1;
  }
  return count;
}

TEST(CorpusText, SearchFindsWhatPdftotextReads) {
  std::vector<fs::path> files = debian_manuals();
  const auto samples = pdfs_under(fs::path(QUILL_CORPUS_DIR) / "sample-files");
  files.insert(files.end(), samples.begin(), samples.end());
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (!test::have_program("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  std::size_t checked = 0;
  std::size_t equal = 0;
  for (const fs::path& file : files) {
    const auto bytes = test::read_file(file);
    if (!bytes) continue;
    render::PdfHandle handle(test::shared(*bytes), {});
    if (!handle.is_parsed()) continue;
    const std::size_t count = std::min<std::size_t>(handle.page_count(), 12);
    for (std::size_t p = 0; p < count; ++p) {
      auto ours = handle.extract_text(p);
      const auto theirs = test::pdftotext_page(*bytes, p, "-raw");
      if (!ours || !theirs) continue;
      // Up to 20 distinct words of letters, not hyphenated on this page.
      std::vector<std::string> picked;
      for (const std::string& w : test::split_words(*theirs)) {
        if (picked.size() == 20) break;
        const std::u32string cps = code_points(w);
        if (cps.size() < 3 || !std::all_of(cps.begin(), cps.end(), render::unicode::is_alphabetic)) continue;
        if (std::find(picked.begin(), picked.end(), w) != picked.end()) continue;
        if (theirs->find(w + "-") != std::string::npos || theirs->find("-" + w) != std::string::npos) continue;
        picked.push_back(w);
      }
      for (const std::string& w : picked) {
        const std::size_t expected = grep_count(*theirs, w);
        const std::size_t found = ours->find_text(w, false, true, SIZE_MAX).size();
        ++checked;
        if (found == expected) {
          ++equal;
        } else {
          // Known causes: a word broken across lines by pdftotext, text of
          // form-field appearances it leaves out, ligature characters.
          std::printf("  %s page %zu: '%s' found %zu times, pdftotext has %zu\n", file.string().c_str(), p + 1,
                      w.c_str(), found, expected);
        }
      }
    }
  }
  std::printf("search: %zu of %zu sampled words found as often as in pdftotext's text\n", equal, checked);
  EXPECT_GT(checked, 500u);
  EXPECT_GE(static_cast<double>(equal), 0.98 * static_cast<double>(checked));
}

TEST(CorpusText, RepeatedLettersOnARealPageGiveNonOverlappingHits) {
  test::TestPage page;
  page.content = "BT /F1 12 Tf 72 700 Td (aaaa) Tj ET";
  render::PdfHandle handle(test::shared(test::build_pdf({page})), {});
  auto text = handle.extract_text(0);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find_text("aa", false, false, SIZE_MAX).size(), 2u);
}

}  // namespace

