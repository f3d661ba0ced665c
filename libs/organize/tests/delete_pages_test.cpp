#include <gtest/gtest.h>

#include "fixture.hpp"
#include "link_fixture.hpp"
#include "organize/delete_pages.hpp"
#include "organize/destinations.hpp"
#include "organize/page_labels.hpp"
#include "organize/page_tree.hpp"
#include "outline_fixture.hpp"

using namespace quill;
using organize::PageLabelRange;
using Style = organize::PageLabelStyle;

namespace {

std::string text_of(const cos::Document& doc, std::uint32_t number, std::string_view key = {}) {
  cos::ObjectPtr object = doc.get_object(number);
  const cos::Object* value = object.get();
  if (!key.empty()) {
    const cos::Dictionary* d = object->dictionary_or_stream_dict();
    value = d ? d->get(key) : nullptr;
  }
  if (!value) return "<none>";
  cos::Bytes out;
  value->write(out);
  return out;
}

std::vector<std::uint32_t> walk_numbers(const cos::Document& doc) {
  std::vector<std::uint32_t> out;
  auto pages = organize::page_tree_walk(doc);
  EXPECT_TRUE(pages.has_value());
  if (pages)
    for (const auto& p : *pages) out.push_back(p.id.number);
  return out;
}

// Pages 3..(3+n-1) under root 2, catalog 1 with extra entries, and more
// objects.
cos::Document pages_with(std::uint32_t n, std::string catalog_extra, std::map<std::uint32_t, std::string> objects,
                         std::map<std::uint32_t, std::string> page_extra = {}) {
  std::string kids;
  for (std::uint32_t k = 0; k < n; ++k) {
    objects[3 + k] = fmt::format("<< /Type /Page /Parent 2 0 R {} >>", page_extra[3 + k]);
    kids += fmt::format("{} 0 R ", 3 + k);
  }
  objects[1] = fmt::format("<< /Type /Catalog /Pages 2 0 R {} >>", catalog_extra);
  objects[2] = fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, n);
  return fixture::document_of(objects);
}

}  // namespace

TEST(DeletePages, RemovesAndFreesThePages) {
  auto doc = fixture::flat_pages(5);
  std::vector<std::uint64_t> request = {3, 1, 3};
  ASSERT_TRUE(organize::delete_pages(doc, request));
  EXPECT_EQ(walk_numbers(doc), (std::vector<std::uint32_t>{3, 5, 7}));
  EXPECT_TRUE(doc.get_object(4)->is_null());
  EXPECT_TRUE(doc.get_object(6)->is_null());
  ASSERT_NE(doc.overlay.find(4), nullptr);
  EXPECT_TRUE(doc.overlay.find(4)->is_freed());
  EXPECT_EQ(doc.overlay.find(4)->generation(), 1);
  EXPECT_EQ(text_of(doc, 3, "MediaBox"), "[0 0 612 792]");  // copied from the old root
}

TEST(DeletePages, AnEmptyRequestOnlyFlattensTheTree) {
  auto doc = fixture::document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /r >>] >> >>"},
      {2, "<< /Type /Pages /Kids [5 0 R] /Count 2 >>"},
      {5, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Parent 2 0 R /Count 2 >>"},
      {3, "<< /Type /Page /Parent 5 0 R >>"},
      {4, "<< /Type /Page /Parent 5 0 R >>"},
  });
  ASSERT_TRUE(organize::delete_pages(doc, {}));
  EXPECT_EQ(text_of(doc, 2, "Kids"), "[3 0 R 4 0 R]");
  auto changed = doc.changed_object_numbers();
  EXPECT_EQ(changed, (std::vector<std::uint32_t>{2, 3, 4}));  // no label write, nothing freed
}

TEST(DeletePages, RefusalsChangeNothing) {
  auto doc = fixture::flat_pages(3);
  auto before = doc.checkpoint();
  struct Case {
    std::vector<std::uint64_t> request;
    const char* text;
  } cases[] = {
      {{0, 1, 2}, "a document must keep at least one page"},
      {{2, 1, 0, 0}, "a document must keep at least one page"},
      {{0, 3}, "page 4 does not exist"},
  };
  for (const auto& c : cases) {
    auto r = organize::delete_pages(doc, c.request);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.text);
  }
  EXPECT_TRUE(before.matches(doc));
  auto empty = fixture::flat_pages(0);
  std::vector<std::uint64_t> zero = {0};
  auto r = organize::delete_pages(empty, zero);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "the document's page tree lists no pages: the file is damaged");
}

TEST(DeletePages, LabelRangesShift) {
  struct Case {
    const char* name;
    const char* labels;
    std::vector<std::uint64_t> request;
    std::vector<PageLabelRange> expected;
    bool rewritten;
  } cases[] = {
      {"a range whose pages all go is replaced by the next",
       "<< /Nums [0 << /S /r >> 5 << /S /D /P (x) /St 3 >>] >>",
       {0, 1, 2, 3, 4},
       {{"x", 0, 3, Style::Decimal}},
       true},
      {"a range whose first page goes starts at the next page",
       "<< /Nums [0 << /S /r >> 3 << /S /D >>] >>",
       {3, 3},
       {{"", 0, 1, Style::LowerRoman}, {"", 3, 1, Style::Decimal}},
       false},
      {"pages before a range move it",
       "<< /Nums [0 << /S /r >> 3 << /S /D >>] >>",
       {1, 0},
       {{"", 0, 1, Style::LowerRoman}, {"", 1, 1, Style::Decimal}},
       true},
      {"pages after the last range start move nothing",
       "<< /Nums [0 << /S /r >> 3 << /S /D >>] >>",
       {4, 5, 6},
       {{"", 0, 1, Style::LowerRoman}, {"", 3, 1, Style::Decimal}},
       false},
  };
  for (const auto& c : cases) {
    auto doc = pages_with(8, fmt::format("/PageLabels {}", c.labels), {});
    ASSERT_TRUE(organize::delete_pages(doc, c.request)) << c.name;
    EXPECT_EQ(organize::read_page_labels(doc).value(), c.expected) << c.name;
    bool catalog_changed = doc.overlay.contains(1);
    EXPECT_EQ(catalog_changed, c.rewritten) << c.name;
  }
  // Unreadable labels are left alone and the pages still go.
  auto doc = pages_with(3, "/PageLabels << /Kids [9 0 R 9 0 R] >>", {{9, "<< >>"}});
  std::vector<std::uint64_t> first = {0};
  ASSERT_TRUE(organize::delete_pages(doc, first));
  EXPECT_EQ(walk_numbers(doc), (std::vector<std::uint32_t>{4, 5}));
}

TEST(DeletePages, WidgetsOfRemovedPagesLeaveTheForm) {
  // Page 3 is removed. Field 20 has widgets 21 (page 3) and 22 (page 4).
  // Field 30 under 31 has its only widget 32 on page 3; 31 is then empty
  // and leaves /Fields. Widget 40 is a top-level field on page 3. Widget 50
  // is on page 3 and on page 4.
  auto doc = pages_with(
      2, "/AcroForm 10 0 R",
      {
          {10, "<< /Fields [20 0 R 31 0 R 40 0 R 50 0 R 60 0 R] >>"},
          {20, "<< /FT /Tx /T (a) /Kids [21 0 R 22 0 R] >>"},
          {21, "<< /Type /Annot /Subtype /Widget /Parent 20 0 R >>"},
          {22, "<< /Type /Annot /Subtype /Widget /Parent 20 0 R >>"},
          {31, "<< /T (b) /Kids [30 0 R] >>"},
          {30, "<< /T (c) /Parent 31 0 R /Kids 33 0 R >>"},
          {33, "[32 0 R]"},
          {32, "<< /Subtype /Widget /Parent 30 0 R >>"},
          {40, "<< /Subtype /Widget /FT /Btn /T (d) >>"},
          {50, "<< /Subtype /Widget /FT /Btn /T (e) >>"},
          {60, "<< /Subtype /Link /T (f) >>"},
      },
      {{3, "/Annots [21 0 R 32 0 R 40 0 R 50 0 R 60 0 R << /Subtype /Widget >>]"}, {4, "/Annots [22 0 R 50 0 R]"}});
  std::vector<std::uint64_t> first = {0};
  ASSERT_TRUE(organize::delete_pages(doc, first));
  EXPECT_EQ(text_of(doc, 20, "Kids"), "[22 0 R]");
  EXPECT_EQ(text_of(doc, 30, "Kids"), "[]");
  EXPECT_EQ(text_of(doc, 31, "Kids"), "[]");
  EXPECT_EQ(text_of(doc, 10, "Fields"), "[20 0 R 60 0 R]");
  EXPECT_EQ(text_of(doc, 21), "<</Type /Annot/Subtype /Widget/Parent 20 0 R>>");  // not freed

  // A form written into the catalog, and a widget without form.
  auto direct = pages_with(2, "/AcroForm << /Fields [40 0 R 41 0 R] >>",
                           {{40, "<< /Subtype /Widget >>"}, {41, "<< /Subtype /Widget >>"}},
                           {{3, "/Annots [40 0 R]"}});
  ASSERT_TRUE(organize::delete_pages(direct, first));
  EXPECT_EQ(text_of(direct, 1, "AcroForm"), "<</Fields [41 0 R]>>");
  auto no_form = pages_with(2, "", {{40, "<< /Subtype /Widget >>"}}, {{3, "/Annots [40 0 R]"}});
  ASSERT_TRUE(organize::delete_pages(no_form, first));
  EXPECT_FALSE(no_form.overlay.contains(1));
}

TEST(DeletePages, GenerationStaysAtItsLargestValue) {
  auto doc = fixture::flat_pages(2);
  auto root = organize::pages_root(doc).value();
  cos::Dictionary page;
  page.set("Type", cos::Object::new_name("Page"));
  doc.set_object(40, 65535, cos::Object(page));
  cos::Dictionary tree = doc.get_object(root.number)->as_dictionary()->clone();
  tree.set("Kids", cos::Object(cos::Array{cos::Object::reference(3), cos::Object::reference(40, 65535)}));
  doc.set_object(root.number, 0, cos::Object(tree));
  std::vector<std::uint64_t> second = {1};
  ASSERT_TRUE(organize::delete_pages(doc, second));
  EXPECT_EQ(doc.overlay.find(40)->generation(), 65535);
  EXPECT_TRUE(doc.overlay.find(40)->is_freed());
}

TEST(ClearDestinations, NamedDestinationsAndWhatNamesThem) {
  // Page 4 (index 1) is removed.
  auto doc = pages_with(
      3, "/Dests << /Intro [4 0 R /Fit] /Keep [5 0 R /Fit] /Num [3 /Fit] /Gen [4 1 R /Fit] >> /Names 70 0 R",
      {
          {70, "<< /Dests << /Kids [71 0 R 72 0 R] >> >>"},
          {71, "<< /Limits [(A) (M)] /Names [(A) 73 0 R (Intro2) << /D [4 0 R /XYZ 0 0 0] >> (M) [5 0 R /Fit]] >>"},
          {72, "<< /Names [(Z) [4 0 R /Fit]] /Kids [71 0 R] >>"},
          {73, "<< /D [3 0 R /Fit] >>"},
          {80, "<< /Subtype /Link /Dest /Intro >>"},
          {81, "<< /Subtype /Link /Dest (Intro) >>"},
          {82, "<< /Subtype /Link /Dest (Intro2) /A << /S /GoTo /D /Z >> >>"},
          {83, "<< /Subtype /Link /Dest /Keep /A << /S /URI /URI (http://x) >> >>"},
          {84, "<< /Subtype /Widget /A << /S /GoTo /D [4 0 R /Fit] >> >>"},
          {85, "<< /Subtype /Link /Dest [4 0 R /Fit] >>"},
      },
      {{3, "/Annots [80 0 R 81 0 R 82 0 R 83 0 R 84 0 R]"}, {4, "/Annots [85 0 R]"}});
  std::vector<std::uint64_t> second = {1};
  ASSERT_TRUE(organize::delete_pages(doc, second));
  EXPECT_EQ(text_of(doc, 1, "Dests"), "<</Keep [5 0 R /Fit]/Num [3 /Fit]/Gen [4 1 R /Fit]>>");
  EXPECT_EQ(text_of(doc, 71, "Names"), "[(A) 73 0 R (M) [5 0 R /Fit]]");
  EXPECT_EQ(text_of(doc, 71, "Limits"), "[(A) (M)]");
  EXPECT_EQ(text_of(doc, 72, "Names"), "[]");
  for (std::uint32_t link : {80u, 81u, 82u}) EXPECT_EQ(text_of(doc, link, "Dest"), "<none>") << link;
  EXPECT_EQ(text_of(doc, 82, "A"), "<none>");
  EXPECT_EQ(text_of(doc, 83, "Dest"), "/Keep");
  EXPECT_EQ(text_of(doc, 83, "A"), "<</S /URI/URI (http://x)>>");
  EXPECT_EQ(text_of(doc, 84, "A"), "<</S /GoTo/D [4 0 R /Fit]>>");  // widgets are not links
  EXPECT_EQ(text_of(doc, 85, "Dest"), "[4 0 R /Fit]");                // on the removed page
}

TEST(ClearDestinations, ADirectNameTreeRootIsWrittenIntoTheCatalog) {
  auto doc = pages_with(2, "/Names << /Dests << /Names [(X) [4 0 R /Fit] (Y) [3 0 R /Fit]] >> >>", {});
  std::vector<std::uint64_t> second = {1};
  ASSERT_TRUE(organize::delete_pages(doc, second));
  EXPECT_EQ(text_of(doc, 1, "Names"), "<</Dests <</Names [(Y) [3 0 R /Fit]]>>>>");
}

TEST(ClearDestinations, OutlineItemsAndTheOpenAction) {
  struct Case {
    const char* open;
    bool removed;
  } cases[] = {
      {"[4 0 R /Fit]", true},
      {"<< /S /GoTo /D [4 0 R /Fit] >>", true},
      {"<< /S /JavaScript /JS (x) >>", false},
      {"<< /D [4 0 R /Fit] >>", false},
      {"[5 0 R /Fit]", false},
  };
  for (const auto& c : cases) {
    auto doc = pages_with(3, fmt::format("/Outlines 100 0 R /OpenAction {}", c.open),
                          {
                              {100, "<< /Type /Outlines /First 101 0 R /Last 102 0 R /Count 2 >>"},
                              {101, "<< /Title (A) /Next 102 0 R /Dest [4 0 R /Fit] /First 103 0 R /Last 103 0 R /Count 1 >>"},
                              {102, "<< /Title (B) /Prev 101 0 R /Next 101 0 R /A << /S /GoTo /D [4 0 R /Fit] >> >>"},
                              {103, "<< /Title (A1) /Parent 101 0 R /Dest [5 0 R /Fit] >>"},
                          });
    std::vector<std::uint64_t> second = {1};
    ASSERT_TRUE(organize::delete_pages(doc, second));
    EXPECT_EQ(text_of(doc, 101, "Dest"), "<none>");
    EXPECT_EQ(text_of(doc, 101, "Title"), "(A)");
    EXPECT_EQ(text_of(doc, 101, "First"), "103 0 R");
    EXPECT_EQ(text_of(doc, 102, "A"), "<none>");
    EXPECT_EQ(text_of(doc, 103, "Dest"), "[5 0 R /Fit]");
    EXPECT_EQ(text_of(doc, 1, "OpenAction") == "<none>", c.removed) << c.open;
  }
}

TEST(ClearDestinations, TheExplicitTest) {
  auto doc = fixture::flat_pages(2);
  std::vector<cos::ObjectId> removed = {{4, 0}};
  auto dest = [](std::string_view text) {
    return fixture::load_bytes(fixture::pdf_of(
        {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] >>"}, {9, std::string(text)}}));
  };
  struct Case {
    const char* value;
    bool dead;
  } cases[] = {
      {"[4 0 R /Fit]", true}, {"<< /D [4 0 R /XYZ 0 0 0] >>", true}, {"[4 1 R /Fit]", false},
      {"[3 /Fit]", false},    {"[]", false},                         {"<< /S /GoTo >>", false},
  };
  for (const auto& c : cases) {
    auto parsed = dest(c.value);
    ASSERT_TRUE(parsed) << c.value;
    EXPECT_EQ(organize::targets_removed_page(doc, *parsed->get_object(9), removed), c.dead) << c.value;
  }
}

// ---- Against qpdf, mutool and pdftotext ----


TEST(DeletePagesAgainstTools, Libtasn1WithoutPages4To7) {
  auto doc = fixture::load_path(fixture::libtasn1);
  if (!doc || !fixture::have_tool("qpdf") || !fixture::have_tool("mutool") || !fixture::have_tool("pdftotext"))
    GTEST_SKIP() << "no libtasn1.pdf or tools";
  fixture::TempDir dir;
  fixture::write_file(dir / "links.js", link_fixture::link_script);
  std::vector<std::uint64_t> request = {3, 4, 5, 6};
  ASSERT_TRUE(organize::delete_pages(*doc, request));
  // Save As: a full file. (An incremental save keeps the earlier revision,
  // whose unreferenced named-destination objects still name the freed pages;
  // qpdf --check warns about those.)
  ASSERT_TRUE(fixture::save_full(*doc, dir / "out.pdf"));
  auto out = dir / "out.pdf";
  EXPECT_EQ(fixture::run(fmt::format("qpdf --show-npages {}", fixture::quoted(out))).value_or(""), "32\n");
  auto check = fixture::run_status(fmt::format("(qpdf --check {} 2>&1)", fixture::quoted(out)));
  EXPECT_EQ(check.status, 0) << check.out;

  // Bookmarks: those that led to pages 4..7 have no target, the others
  // keep theirs.
  auto before = outline_fixture::mutool_outline(fixture::libtasn1);
  auto after = outline_fixture::mutool_outline(out);
  ASSERT_EQ(before.size(), after.size());
  int dead = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    auto expected = before[i];
    if (expected.page >= 4 && expected.page <= 7) {
      expected.page = 0;
      ++dead;
    } else if (expected.page > 7) {
      expected.page -= 4;
    }
    EXPECT_EQ(after[i], expected) << before[i].title;
  }
  EXPECT_EQ(dead, 7);

  // Links on the kept pages: the dead ones lose their target, the others
  // lead to the same text as before.
  auto old_texts = link_fixture::page_texts(fixture::libtasn1);
  auto new_texts = link_fixture::page_texts(out);
  ASSERT_EQ(old_texts.size(), 36u);
  ASSERT_EQ(new_texts.size(), 32u);
  std::vector<link_fixture::Link> old_links;
  for (const auto& link : link_fixture::internal_links(dir / "links.js", fixture::libtasn1))
    if (link.page < 4 || link.page > 7) old_links.push_back(link);
  EXPECT_EQ(old_links.size(), 73u);
  std::vector<link_fixture::Link> expected_links;
  int dead_links = 0;
  for (const auto& link : old_links) {
    link_fixture::Link moved{link.page > 7 ? link.page - 4 : link.page, 0};
    if (link.target >= 4 && link.target <= 7)
      ++dead_links;
    else
      moved.target = link.target > 7 ? link.target - 4 : link.target;
    if (moved.target != 0) {
      EXPECT_EQ(new_texts.at(moved.target - 1), old_texts.at(link.target - 1));
    }
    expected_links.push_back(moved);
  }
  EXPECT_EQ(dead_links, 14);
  auto new_links = link_fixture::internal_links(dir / "links.js", out);
  std::vector<link_fixture::Link> live_links;
  for (const auto& l : new_links)
    if (l.target != 0) live_links.push_back(l);
  std::vector<link_fixture::Link> expected_live;
  for (const auto& l : expected_links)
    if (l.target != 0) expected_live.push_back(l);
  EXPECT_EQ(live_links.size(), 59u);
  EXPECT_EQ(live_links, expected_live);

  // The labels need no rewrite: no deleted page lies before a range start.
  auto labels = fixture::run(fmt::format("qpdf --json --json-key=pages {}", fixture::quoted(out)));
  ASSERT_TRUE(labels);
  auto reread = fixture::load_path(out);
  ASSERT_TRUE(reread);
  auto ranges = organize::read_page_labels(*reread).value();
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(ranges[2], (PageLabelRange{"", 3, 1, Style::Decimal}));
  EXPECT_EQ(organize::range_at_page(ranges, 3).first, 1u);  // the page after the gap shows 1 again
}

TEST(DeletePagesAgainstTools, DeletingEveryPageChangesNothing) {
  auto doc = fixture::load_path(fixture::libtasn1);
  if (!doc) GTEST_SKIP() << "no libtasn1.pdf";
  auto before = doc->checkpoint();
  std::vector<std::uint64_t> all;
  for (std::uint64_t i = 0; i < 36; ++i) all.push_back(i);
  auto r = organize::delete_pages(*doc, all);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "a document must keep at least one page");
  EXPECT_TRUE(before.matches(*doc));
}
