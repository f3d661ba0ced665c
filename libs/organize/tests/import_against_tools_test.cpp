// Pages across documents, checked with qpdf, mutool, pdftotext and pdfinfo
// on real files.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "fixture.hpp"
#include "link_fixture.hpp"
#include "organize/insert_from_file.hpp"
#include "organize/page_copies.hpp"
#include "organize/page_form.hpp"
#include "organize/page_tree.hpp"
#include "outline_fixture.hpp"

using namespace quill;
namespace fs = fixture::fs;

namespace {

bool have_tools() {
  return fixture::have_tool("qpdf") && fixture::have_tool("mutool") && fixture::have_tool("pdftotext") &&
         fixture::have_tool("pdfinfo");
}

void expect_clean_check(const fs::path& file) {
  auto check = fixture::run_status(fmt::format("(qpdf --check {} 2>&1)", fixture::quoted(file)));
  EXPECT_EQ(check.status, 0) << check.out;
}

std::string npages(const fs::path& file) {
  return fixture::run(fmt::format("qpdf --show-npages {}", fixture::quoted(file))).value_or("");
}

// The page objects' numbers, in page order, as qpdf lists them.
std::vector<std::string> page_objects(const fs::path& file) {
  auto json = fixture::run(fmt::format("qpdf --json --json-key=pages {}", fixture::quoted(file))).value_or("");
  std::vector<std::string> out;
  std::regex object(R"re("object": "(\d+ \d+ R)")re");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), object); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

// mutool info -F: the font object numbers of the given pages.
std::set<std::string> font_objects(const fs::path& file, std::string_view pages) {
  auto out = fixture::run(fmt::format("mutool info -F {} {}", fixture::quoted(file), pages)).value_or("");
  std::set<std::string> fonts;
  std::regex font(R"re(' \((\d+) 0 R\))re");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), font); it != std::sregex_iterator(); ++it)
    fonts.insert((*it)[1]);
  return fonts;
}

}  // namespace

TEST(ImportAgainstTools, InsertMimeSpecAfterPage4OfLibtasn1) {
  auto target = fixture::load_path(fixture::libtasn1);
  auto source = fixture::load_path(fixture::mime_spec);
  if (!target || !source || !have_tools()) GTEST_SKIP() << "no sample files or tools";
  fixture::TempDir dir;
  auto out = dir / "out.pdf";
  auto exp = dir / "exp.pdf";
  std::vector<std::uint64_t> all = organize::index_range(0, 17);
  auto inserted = organize::insert_pages_from_file(*target, *source, "shared-mime-info-spec.pdf", all, 4, false);
  ASSERT_TRUE(inserted) << inserted.error().message();
  EXPECT_EQ(inserted->new_pages.size(), 17u);
  ASSERT_TRUE(fixture::save_full(*target, out));
  EXPECT_EQ(npages(out), "53\n");
  expect_clean_check(out);

  ASSERT_TRUE(fixture::run(fmt::format("qpdf --empty --pages {0} 1-4 {1} 1-z {0} 5-z -- {2}",
                                       fixture::quoted(fixture::libtasn1), fixture::quoted(fixture::mime_spec),
                                       fixture::quoted(exp))));
  auto got_texts = link_fixture::page_texts(out);
  auto want_texts = link_fixture::page_texts(exp);
  ASSERT_EQ(got_texts.size(), 53u);
  EXPECT_EQ(got_texts, want_texts);

  // The outline: the target's first item, the new closed bookmark holding
  // the source's items shifted by 4, then the target's others shifted by 17.
  auto before = outline_fixture::mutool_outline(fixture::libtasn1);
  auto carried = outline_fixture::mutool_outline(fixture::mime_spec);
  auto after = outline_fixture::mutool_outline(out);
  std::vector<outline_fixture::Line> want;
  want.push_back(before.front());
  want.push_back({0, "shared-mime-info-spec.pdf", 5});
  for (auto line : carried) {
    line.depth += 1;
    line.page += 4;
    want.push_back(line);
  }
  for (std::size_t i = 1; i < before.size(); ++i) {
    auto line = before[i];
    if (line.page > 4) line.page += 17;
    want.push_back(line);
  }
  EXPECT_EQ(outline_fixture::to_string(after), outline_fixture::to_string(want));
  auto raw = fixture::run(fmt::format("mutool show {} outline", fixture::quoted(out))).value_or("");
  EXPECT_NE(raw.find("+\t\"shared-mime-info-spec.pdf\"\t#page=5"), std::string::npos) << raw.substr(0, 300);

  // Every link of the inserted pages lands on the page with its old target's text.
  fixture::write_file(dir / "links.js", link_fixture::link_script);
  auto source_texts = link_fixture::page_texts(fixture::mime_spec);
  auto source_links = link_fixture::internal_links(dir / "links.js", fixture::mime_spec);
  std::vector<link_fixture::Link> want_links;
  for (auto link : source_links)
    if (link.target != 0) want_links.push_back({link.page + 4, link.target + 4});
  std::vector<link_fixture::Link> got_links;
  for (auto link : link_fixture::internal_links(dir / "links.js", out))
    if (link.page >= 5 && link.page <= 21 && link.target != 0) got_links.push_back(link);
  EXPECT_FALSE(want_links.empty());
  EXPECT_EQ(got_links, want_links);
  for (auto link : source_links)
    if (link.target != 0) EXPECT_EQ(got_texts.at(link.target + 3), source_texts.at(link.target - 1));
}

TEST(ImportAgainstTools, DuplicateFirstFourPagesOfLibtasn1) {
  auto doc = fixture::load_path(fixture::libtasn1);
  if (!doc || !have_tools()) GTEST_SKIP() << "no libtasn1.pdf or tools";
  fixture::TempDir dir;
  auto out = dir / "out.pdf";
  std::vector<std::uint64_t> first_four = {0, 1, 2, 3};
  auto done = organize::duplicate_pages(*doc, first_four);
  ASSERT_TRUE(done) << done.error().message();
  ASSERT_TRUE(fixture::save_full(*doc, out));
  EXPECT_EQ(npages(out), "40\n");
  expect_clean_check(out);
  auto texts = link_fixture::page_texts(out);
  ASSERT_EQ(texts.size(), 40u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(texts[4 + i], texts[i]) << i;
  auto originals = font_objects(out, "1-4");
  EXPECT_FALSE(originals.empty());
  EXPECT_EQ(font_objects(out, "5-8"), originals);

  fixture::write_file(dir / "links.js", link_fixture::link_script);
  std::vector<link_fixture::Link> first, copies;
  for (auto link : link_fixture::internal_links(dir / "links.js", out)) {
    if (link.page <= 4) first.push_back(link);
    if (link.page >= 5 && link.page <= 8) copies.push_back({link.page - 4, link.target});
  }
  // Targets behind the block moved by 4; the copies lead where the originals lead.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(copies, first);
  for (auto link : copies) EXPECT_NE(link.target, 0u);
}

TEST(ImportAgainstTools, ReplaceFirstTwoPagesOfLibtasn1) {
  auto doc = fixture::load_path(fixture::libtasn1);
  auto source = fixture::load_path(fixture::mime_spec);
  if (!doc || !source || !have_tools()) GTEST_SKIP() << "no sample files or tools";
  fixture::TempDir dir;
  auto out = dir / "out.pdf";
  auto before_ids = page_objects(fixture::libtasn1);

  std::vector<std::uint64_t> two = {0, 1}, three = {0, 1, 2};
  auto checkpoint = doc->checkpoint();
  auto refused = organize::replace_pages(*doc, two, *source, three);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "3 pages can't replace 2");
  EXPECT_TRUE(checkpoint.matches(*doc));

  auto done = organize::replace_pages(*doc, two, *source, two);
  ASSERT_TRUE(done) << done.error().message();
  auto walked = organize::page_tree_walk(*doc);
  ASSERT_TRUE(walked);
  std::vector<std::string> ids;
  for (const auto& page : *walked) ids.push_back(page.id.text());
  EXPECT_EQ(ids, before_ids);

  ASSERT_TRUE(fixture::save_incremental(*doc, out));
  EXPECT_EQ(npages(out), "36\n");
  EXPECT_EQ(page_objects(out), before_ids);
  auto texts = link_fixture::page_texts(out);
  auto source_texts = link_fixture::page_texts(fixture::mime_spec);
  ASSERT_EQ(texts.size(), 36u);
  EXPECT_EQ(texts[0], source_texts[0]);
  EXPECT_EQ(texts[1], source_texts[1]);
  auto boxes = fixture::run(fmt::format("pdfinfo -box -f 1 -l 2 {}", fixture::quoted(out))).value_or("");
  for (int page : {1, 2}) {
    EXPECT_NE(boxes.find(fmt::format("Page    {} MediaBox:      0.00     0.00   609.71   789.04", page)),
              std::string::npos)
        << boxes;
  }

  EXPECT_EQ(outline_fixture::to_string(outline_fixture::mutool_outline(out)),
            outline_fixture::to_string(outline_fixture::mutool_outline(fixture::libtasn1)));
  fixture::write_file(dir / "links.js", link_fixture::link_script);
  EXPECT_EQ(link_fixture::internal_links(dir / "links.js", out),
            link_fixture::internal_links(dir / "links.js", fixture::libtasn1));
}
