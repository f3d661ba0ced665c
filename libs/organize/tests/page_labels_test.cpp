#include <regex>

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "organize/object_edit.hpp"
#include "organize/page_labels.hpp"
#include "organize/page_tree.hpp"

using namespace quill;
using organize::PageLabelRange;
using organize::PageLabelStyle;
using Style = organize::PageLabelStyle;

namespace {

constexpr const char* failure = "Page labels could not be processed: ";

cos::Document with_labels(const std::string& labels, std::map<std::uint32_t, std::string> extra = {},
                          std::uint32_t pages = 3) {
  std::string kids;
  for (std::uint32_t k = 0; k < pages; ++k) {
    extra[3 + k] = "<< /Type /Page /Parent 2 0 R >>";
    kids += fmt::format("{} 0 R ", 3 + k);
  }
  extra[1] = fmt::format("<< /Type /Catalog /Pages 2 0 R /PageLabels {} >>", labels);
  extra[2] = fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages);
  return fixture::document_of(extra);
}

std::string read_error(const cos::Document& doc) {
  auto r = organize::read_page_labels(doc);
  return r ? "<read>" : r.error().message();
}

std::vector<PageLabelRange> read_ok(const cos::Document& doc) {
  auto r = organize::read_page_labels(doc);
  EXPECT_TRUE(r) << r.error().message();
  return r ? *r : std::vector<PageLabelRange>{};
}

// The label of every page, as a viewer shows it.
std::vector<std::string> labels_of(const std::vector<PageLabelRange>& ranges, std::uint64_t count) {
  std::vector<std::string> out;
  for (std::uint64_t p = 0; p < count; ++p) {
    if (ranges.empty()) {
      out.push_back(std::to_string(p + 1));
      continue;
    }
    PageLabelRange r = organize::range_at_page(ranges, p);
    auto number = organize::format_label_number(r.style, static_cast<std::uint32_t>(r.first + (p - r.start)), 1024);
    out.push_back(r.prefix + number.value_or("<error>"));
  }
  return out;
}

// A document of n pages kept in memory only.
cos::Document many_pages(std::uint32_t n) {
  auto doc = cos::Document::new_empty();
  auto root = organize::pages_root(doc).value();
  cos::Array kids;
  for (std::uint32_t i = 0; i < n; ++i) {
    cos::Dictionary page;
    page.set("Type", cos::Object::new_name("Page"));
    kids.push_back(cos::Object::reference(doc.add_dictionary(std::move(page))));
  }
  cos::Dictionary tree;
  tree.set("Type", cos::Object::new_name("Pages"));
  tree.set("Kids", cos::Object(std::move(kids)));
  doc.set_object(root.number, 0, cos::Object(std::move(tree)));
  return doc;
}

}  // namespace

TEST(ReadPageLabels, MissingOrOddTreesReadAsNoRanges) {
  EXPECT_TRUE(read_ok(fixture::flat_pages(2)).empty());
  EXPECT_TRUE(read_ok(with_labels("7")).empty());
  EXPECT_TRUE(read_ok(with_labels("<< /Nums 7 /Kids (x) >>")).empty());
  auto not_a_catalog = with_labels("<< /Nums [0 << /S /r >>] >>");
  not_a_catalog.set_object(1, 0, cos::Object(cos::Array{cos::Object(1)}));
  EXPECT_TRUE(read_ok(not_a_catalog).empty());
}

TEST(ReadPageLabels, EntriesAsTheRulesSay) {
  auto doc = with_labels(
      "<< /Nums [0 << /S /r >> -1 << /S /D >> 2.5 << /S /D >> (k) << /S /D >> 3.0 << /S /A /St 1.5 /P (x-) >> "
      "4 << /S /X /St -4 >> 5 << /S /DD /St 0 >> 6 << /St 4294967296 >> 7 9 0 R 8 7 9] >>",
      {{9, "<< /S /a /St 3 >>"}});
  auto ranges = read_ok(doc);
  std::vector<PageLabelRange> expected = {
      {"", 0, 1, Style::LowerRoman},   {"x-", 3, 1, Style::UpperLetters}, {"", 4, 1, Style::NoNumber},
      {"", 5, 1, Style::NoNumber},     {"", 6, 4294967295u, Style::NoNumber}, {"", 7, 3, Style::LowerLetters},
  };
  EXPECT_EQ(ranges, expected);
  EXPECT_EQ(read_error(with_labels("<< /Nums [0 << /S /D /St 4294967296 >>] >>")),
            std::string(failure) + "a first number exceeds the supported integer range");
}

TEST(ReadPageLabels, TheEntryMetLastWins) {
  auto doc = with_labels("<< /Nums [0 << /S /D >> 2 << /S /r >>] /Kids [9 0 R] >>",
                         {{9, "<< /Nums [0 << /S /R >> 1 << /S /a >> 0 << /S /A >>] >>"}});
  auto ranges = read_ok(doc);
  std::vector<PageLabelRange> expected = {
      {"", 0, 1, Style::UpperLetters}, {"", 1, 1, Style::LowerLetters}, {"", 2, 1, Style::LowerRoman}};
  EXPECT_EQ(ranges, expected);
}

TEST(ReadPageLabels, EveryLimitFailsWithItsText) {
  std::string deep = "<< /Nums [0 << /S /D >>] >>";
  std::map<std::uint32_t, std::string> chain;
  for (std::uint32_t level = 1; level <= 33; ++level)
    chain[100 + level] = level == 33 ? deep : fmt::format("<< /Kids [{} 0 R] >>", 101 + level);
  std::map<std::uint32_t, std::string> just_deep_enough;
  for (std::uint32_t level = 1; level <= 32; ++level)
    just_deep_enough[100 + level] = level == 32 ? deep : fmt::format("<< /Kids [{} 0 R] >>", 101 + level);
  std::map<std::uint32_t, std::string> references;
  // The value's reference and 31 more.
  for (std::uint32_t i = 0; i < 31; ++i) references[200 + i] = fmt::format("{} 0 R", 201 + i);
  references[231] = deep;
  std::map<std::uint32_t, std::string> too_many_references = references;
  too_many_references[231] = "232 0 R";
  too_many_references[232] = deep;

  struct Case {
    const char* name;
    std::string labels;
    std::map<std::uint32_t, std::string> objects;
    const char* detail;  // nullptr: reads
  } cases[] = {
      {"33 levels of kids", "<< /Kids [101 0 R] >>", chain, "the number tree is too deep"},
      {"32 levels", "<< /Kids [101 0 R] >>", just_deep_enough, nullptr},
      {"a kid listed twice", "<< /Kids [9 0 R 9 0 R] >>", {{9, deep}}, "the number tree repeats a node or contains a cycle"},
      {"a cycle", "9 0 R", {{9, "<< /Kids [9 0 R] >>"}}, "the number tree repeats a node or contains a cycle"},
      {"a reference loop", "9 0 R", {{9, "10 0 R"}, {10, "9 0 R"}},
       "a number tree reference is cyclic or too deeply nested"},
      {"32 references", "200 0 R", references, nullptr},
      {"33 references", "200 0 R", too_many_references, "a number tree reference is cyclic or too deeply nested"},
      {"raw prefix of 2051 bytes", fmt::format("<< /Nums [0 << /P ({}) >>] >>", std::string(2051, 'a')), {},
       "a raw prefix exceeds 2050 bytes"},
      {"decoded prefix over 1024 bytes", fmt::format("<< /Nums [0 << /P <{}> >>] >>", std::string(2 * 2050, 'E')), {},
       "a decoded prefix exceeds 1024 UTF-8 bytes"},
      {"prefix of 1024 bytes", fmt::format("<< /Nums [0 << /P ({}) >>] >>", std::string(1024, 'a')), {}, nullptr},
  };
  for (const auto& c : cases) {
    auto doc = with_labels(c.labels, c.objects);
    if (c.detail)
      EXPECT_EQ(read_error(doc), std::string(failure) + c.detail) << c.name;
    else
      EXPECT_EQ(read_error(doc), "<read>") << c.name;
  }
}

TEST(ReadPageLabels, BudgetsBoundTheWholeRead) {
  // The root node costs 1, so a Nums array charging 200,000 more fails.
  auto budget = [](std::size_t pairs, bool trailing) {
    auto doc = fixture::flat_pages(1);
    cos::Array nums;
    for (std::size_t i = 0; i < pairs; ++i) {
      nums.push_back(cos::Object(static_cast<std::int64_t>(i)));
      nums.push_back(cos::Object(cos::Dictionary()));
    }
    if (trailing) nums.push_back(cos::Object(5));
    cos::Dictionary tree;
    tree.set("Nums", cos::Object(std::move(nums)));
    EXPECT_TRUE(organize::set_object_entry(doc, {1, 0}, "PageLabels", cos::Object(std::move(tree))));
    return read_error(doc);
  };
  EXPECT_EQ(budget(199'999, false), "<read>");
  EXPECT_EQ(budget(199'999, true), std::string(failure) + "the number tree has too many entries");
  EXPECT_EQ(budget(1, true), "<read>");

  // 4097 prefixes of 1024 bytes pass 4 MiB.
  auto prefixes = [](std::size_t count) {
    auto doc = fixture::flat_pages(1);
    cos::Array nums;
    for (std::size_t i = 0; i < count; ++i) {
      cos::Dictionary label;
      label.set("P", cos::Object::new_string(std::string(1024, 'p')));
      nums.push_back(cos::Object(static_cast<std::int64_t>(i)));
      nums.push_back(cos::Object(std::move(label)));
    }
    cos::Dictionary tree;
    tree.set("Nums", cos::Object(std::move(nums)));
    EXPECT_TRUE(organize::set_object_entry(doc, {1, 0}, "PageLabels", cos::Object(std::move(tree))));
    return read_error(doc);
  };
  EXPECT_EQ(prefixes(4096), "<read>");
  EXPECT_EQ(prefixes(4097), std::string(failure) + "decoded prefixes exceed 4 MiB in total");
}

TEST(FormatLabelNumber, Styles) {
  struct Case {
    Style style;
    std::uint32_t number;
    const char* text;
  } cases[] = {
      {Style::LowerLetters, 1, "a"},      {Style::LowerLetters, 26, "z"},   {Style::LowerLetters, 27, "aa"},
      {Style::LowerLetters, 52, "zz"},    {Style::LowerLetters, 53, "aaa"}, {Style::UpperLetters, 28, "BB"},
      {Style::LowerLetters, 0, "a"},      {Style::LowerRoman, 1990, "mcmxc"}, {Style::UpperRoman, 14, "XIV"},
      {Style::LowerRoman, 4000, "mmmm"},  {Style::LowerRoman, 0, ""},       {Style::Decimal, 0, "0"},
      {Style::Decimal, 4294967295u, "4294967295"}, {Style::NoNumber, 7, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(organize::format_label_number(c.style, c.number, 1024).value_or("<err>"), c.text);
  auto r = organize::format_label_number(Style::Decimal, 12345, 4);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), std::string(failure) + "a label exceeds 1024 UTF-8 bytes");
  EXPECT_FALSE(organize::format_label_number(Style::LowerLetters, 27, 1));
  EXPECT_FALSE(organize::format_label_number(Style::LowerRoman, 8, 3));
  EXPECT_EQ(organize::label_number_text(Style::LowerRoman, 2'000'000), "2000000");
  EXPECT_EQ(organize::label_number_text(Style::UpperRoman, 9), "IX");
}

TEST(WritePageLabels, WritesOneFlatTree) {
  auto doc = fixture::flat_pages(10);
  std::vector<PageLabelRange> ranges = {{"", 4, 5, Style::Decimal}, {"A-", 0, 1, Style::LowerRoman}, {"x", 8, 1, Style::NoNumber}};
  ASSERT_TRUE(organize::write_page_labels(doc, ranges));
  const cos::Dictionary* catalog = doc.get_object(1)->as_dictionary();
  auto tree_id = catalog->get_reference("PageLabels");
  ASSERT_TRUE(tree_id);
  const cos::Dictionary* tree = doc.get_object(tree_id->number)->as_dictionary();
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->size(), 1u);
  const cos::Array* nums = tree->get("Nums")->as_array();
  ASSERT_EQ(nums->size(), 6u);
  std::vector<std::string> labels;
  for (std::size_t i = 1; i < nums->size(); i += 2) {
    cos::Bytes text;
    doc.get_object((*nums)[i].as_reference()->number)->write(text);
    labels.push_back(text);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"<</S /r/P (A-)>>", "<</S /D/St 5>>", "<</P (x)>>"}));
  EXPECT_EQ(read_ok(doc), (std::vector<PageLabelRange>{ranges[1], ranges[0], ranges[2]}));

  ASSERT_TRUE(organize::write_page_labels(doc, {}));
  EXPECT_EQ(doc.get_object(1)->as_dictionary()->get("PageLabels"), nullptr);
}

TEST(WritePageLabels, RefusalsLeaveTheDocumentUntouched) {
  auto doc = fixture::flat_pages(10);
  auto before = doc.checkpoint();
  struct Case {
    std::vector<PageLabelRange> ranges;
    const char* detail;
  } cases[] = {
      {{{"", 0, 1, Style::Decimal}, {"", 0, 1, Style::LowerRoman}}, "range start pages must be unique"},
      {{{"", 0, 0, Style::Decimal}}, "range starts and first numbers must be valid positive PDF integers"},
      {{{"", 1ull << 63, 1, Style::Decimal}}, "range starts and first numbers must be valid positive PDF integers"},
      {{{std::string(1025, 'p'), 0, 1, Style::NoNumber}}, "a prefix exceeds 1024 UTF-8 bytes"},
      {{{std::string(1020, 'p'), 0, 12345, Style::Decimal}}, "a label exceeds 1024 UTF-8 bytes"},
      {{{"", 0, 4294967290u, Style::Decimal}}, "a page number overflows"},
      {{{std::string(1021, 'p'), 0, 1, Style::UpperRoman}}, "a label exceeds 1024 UTF-8 bytes"},  // viii on page 8
  };
  for (const auto& c : cases) {
    auto r = organize::write_page_labels(doc, c.ranges);
    ASSERT_FALSE(r) << c.detail;
    EXPECT_EQ(r.error().message(), std::string(failure) + c.detail);
  }
  EXPECT_TRUE(before.matches(doc));
  // Ranges beyond the last page are not checked.
  std::vector<PageLabelRange> beyond = {{"", 0, 1, Style::Decimal}, {"", 20, 4294967295u, Style::Decimal}};
  EXPECT_TRUE(organize::write_page_labels(doc, beyond));
}

TEST(WritePageLabels, LabelLengthsOfManyPagesComeFromDigitCounts) {
  auto doc = many_pages(100'000);
  std::vector<PageLabelRange> decimal = {{std::string(1020, 'p'), 0, 1, Style::Decimal}};
  auto r = organize::write_page_labels(doc, decimal);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), std::string(failure) + "a label exceeds 1024 UTF-8 bytes");
  decimal[0].style = Style::NoNumber;
  EXPECT_TRUE(organize::write_page_labels(doc, decimal));
}

TEST(CheckLabelLengths, RomanLengthsAgreeWithFormatting) {
  struct Case {
    std::uint32_t first;
    std::uint64_t pages;
  } cases[] = {{1, 10}, {1, 5000}, {3889, 10}, {389, 500}, {2000, 3}, {998, 4}, {1, 1}, {9000, 1000}, {1011, 1}};
  for (const auto& c : cases) {
    std::size_t longest = 0;
    for (std::uint64_t n = c.first; n < c.first + c.pages; ++n)
      longest = std::max(longest, organize::format_label_number(Style::LowerRoman, static_cast<std::uint32_t>(n), 1024)->size());
    std::vector<PageLabelRange> fits = {{std::string(1024 - longest, 'p'), 0, c.first, Style::LowerRoman}};
    std::vector<PageLabelRange> too_long = {{std::string(1025 - longest, 'p'), 0, c.first, Style::LowerRoman}};
    EXPECT_TRUE(organize::check_label_lengths(fits, c.pages)) << c.first << "+" << c.pages;
    EXPECT_FALSE(organize::check_label_lengths(too_long, c.pages)) << c.first << "+" << c.pages;
  }
}

TEST(NumberPages, SplicesARunIntoTheLabels) {
  auto doc = fixture::flat_pages(10);
  ASSERT_TRUE(organize::number_pages(doc, 0, 9, Style::Decimal, "", 1));
  EXPECT_EQ(doc.get_object(1)->as_dictionary()->get("PageLabels"), nullptr);

  ASSERT_TRUE(organize::number_pages(doc, 0, 3, Style::LowerRoman, "", 1));
  EXPECT_EQ(read_ok(doc), (std::vector<PageLabelRange>{{"", 0, 1, Style::LowerRoman}, {"", 4, 5, Style::Decimal}}));
  EXPECT_EQ(labels_of(read_ok(doc), 10),
            (std::vector<std::string>{"i", "ii", "iii", "iv", "5", "6", "7", "8", "9", "10"}));

  ASSERT_TRUE(organize::number_pages(doc, 4, 9, Style::Decimal, "", 0));
  auto expected = std::vector<PageLabelRange>{{"", 0, 1, Style::LowerRoman}, {"", 4, 1, Style::Decimal}};
  EXPECT_EQ(read_ok(doc), expected);

  // Asking for the labels the pages already show writes the same ranges.
  ASSERT_TRUE(organize::number_pages(doc, 5, 7, Style::Decimal, "", 2));
  EXPECT_EQ(read_ok(doc), expected);

  ASSERT_TRUE(organize::number_pages(doc, 2, 2, Style::UpperLetters, "A-", 3));
  EXPECT_EQ(labels_of(read_ok(doc), 10),
            (std::vector<std::string>{"i", "ii", "A-C", "iv", "1", "2", "3", "4", "5", "6"}));
}

TEST(NumberPages, ANoNumberRangeContinuesUnchanged) {
  auto doc = with_labels("<< /Nums [0 << /P (Cover) >>] >>", {}, 4);
  ASSERT_TRUE(organize::number_pages(doc, 1, 1, Style::Decimal, "", 7));
  EXPECT_EQ(labels_of(read_ok(doc), 4), (std::vector<std::string>{"Cover", "7", "Cover", "Cover"}));
}

TEST(NumberPages, RefusalsLeaveTheDocumentUntouched) {
  auto doc = with_labels("<< /Nums [0 << /S /D /St 4294967295 >>] >>", {}, 10);
  auto before = doc.checkpoint();
  struct Case {
    std::uint64_t first, last;
    std::string prefix;
    std::string text;
  } cases[] = {
      {5, 3, "", "page 6 does not exist"},
      {0, 10, "", "page 11 does not exist"},
      {0, 1, std::string(1025, 'x'), std::string(failure) + "a prefix exceeds 1024 UTF-8 bytes"},
      {0, 4, "", std::string(failure) + "a page number overflows"},
  };
  for (const auto& c : cases) {
    auto r = organize::number_pages(doc, c.first, c.last, Style::Decimal, c.prefix, 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.text);
  }
  EXPECT_TRUE(before.matches(doc));
  auto bad = with_labels("<< /Kids [9 0 R 9 0 R] >>", {{9, "<< >>"}});
  auto r = organize::number_pages(bad, 0, 0, Style::Decimal, "", 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), std::string(failure) + "the number tree repeats a node or contains a cycle");
}

// ---- Against qpdf ----

namespace {

// Each page's label as qpdf's JSON gives it: {/P, /S, /St} with /St the
// page's own number.
std::vector<std::string> qpdf_page_labels(const fixture::fs::path& file) {
  std::vector<std::string> out;
  auto json = fixture::run(fmt::format("qpdf --json --json-key=pages {}", fixture::quoted(file)));
  if (!json) return out;
  for (std::size_t at = json->find("\"label\": "); at != std::string::npos; at = json->find("\"label\": ", at + 1)) {
    std::size_t end = json->find(json->compare(at + 9, 4, "null") == 0 ? "null" : "}", at) + 1;
    std::string block = json->substr(at, end - at);
    std::smatch m;
    std::string prefix;
    if (std::regex_search(block, m, std::regex(R"re("/P": "u:([^"]*)")re"))) prefix = m[1];
    Style style = Style::NoNumber;
    if (std::regex_search(block, m, std::regex(R"re("/S": "/(\w)")re"))) {
      switch (m.str(1)[0]) {
        case 'D': style = Style::Decimal; break;
        case 'R': style = Style::UpperRoman; break;
        case 'r': style = Style::LowerRoman; break;
        case 'A': style = Style::UpperLetters; break;
        case 'a': style = Style::LowerLetters; break;
      }
    }
    std::uint32_t number = 1;
    if (std::regex_search(block, m, std::regex(R"re("/St": (\d+))re"))) number = static_cast<std::uint32_t>(std::stoul(m[1]));
    out.push_back(prefix + organize::format_label_number(style, number, 1024).value_or("<err>"));
  }
  return out;
}

}  // namespace

TEST(PageLabelsAgainstQpdf, ReadLabelsAgree) {
  if (!fixture::have_tool("qpdf")) GTEST_SKIP() << "no qpdf";
  int compared = 0;
  for (const auto& path : {fixture::libtasn1, fixture::mime_spec}) {
    auto doc = fixture::load_path(path);
    if (!doc) continue;
    auto count = organize::page_count(*doc).value_or(0);
    EXPECT_EQ(labels_of(read_ok(*doc), count), qpdf_page_labels(path)) << path;
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no reference files";
  if (auto doc = fixture::load_path(fixture::libtasn1)) {
    auto labels = labels_of(read_ok(*doc), 6);
    EXPECT_EQ(labels, (std::vector<std::string>{"T-1", "T-2", "i", "1", "2", "3"}));
  }
  if (auto doc = fixture::load_path(fixture::mime_spec)) {
    auto labels = labels_of(read_ok(*doc), 17);
    EXPECT_EQ(labels.front(), "1");
    EXPECT_EQ(labels.back(), "17");
  }
}

TEST(PageLabelsAgainstQpdf, NumberingLibtasn1) {
  auto doc = fixture::load_path(fixture::libtasn1);
  if (!doc || !fixture::have_tool("qpdf")) GTEST_SKIP() << "no libtasn1.pdf or qpdf";
  ASSERT_TRUE(organize::number_pages(*doc, 0, 3, Style::LowerRoman, "", 1));
  fixture::TempDir dir;
  ASSERT_TRUE(fixture::save_incremental(*doc, dir / "out.pdf"));
  auto json = fixture::run(fmt::format("qpdf --json --json-key=pagelabels {}", fixture::quoted(dir / "out.pdf")));
  ASSERT_TRUE(json);
  std::string compact;
  for (char c : *json)
    if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
  EXPECT_NE(compact.find(R"("pagelabels":[{"index":0,"label":{"/S":"/r","/St":1}},{"index":4,"label":{"/S":"/D","/St":2}}])"),
            std::string::npos)
      << compact;
  EXPECT_EQ(labels_of(read_ok(*doc), 36), qpdf_page_labels(dir / "out.pdf"));

  auto all = fixture::load_path(fixture::libtasn1);
  ASSERT_TRUE(organize::number_pages(*all, 0, 35, Style::Decimal, "", 1));
  ASSERT_TRUE(fixture::save_incremental(*all, dir / "all.pdf"));
  auto all_json = fixture::run(fmt::format("qpdf --json --json-key=pagelabels {}", fixture::quoted(dir / "all.pdf")));
  ASSERT_TRUE(all_json);
  EXPECT_NE(all_json->find("\"pagelabels\": []"), std::string::npos) << *all_json;
}
