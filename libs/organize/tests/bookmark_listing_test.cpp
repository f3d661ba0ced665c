#include <regex>

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "organize/bookmark_listing.hpp"
#include "organize/headings.hpp"
#include "outline_fixture.hpp"

using namespace quill;
using organize::BookmarkListing;
using organize::no_take_limit;
using outline_fixture::with_outline;
using Path = organize::BookmarkPath;

namespace {

constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();

std::vector<std::string> titles(const BookmarkListing& listing) {
  std::vector<std::string> out;
  for (const auto& e : listing.entries) out.push_back(e.title);
  return out;
}

// A..E top level (101..105); B has children B1, B2 (111, 112).
cos::Document five(std::string extra_a = "/Dest [3 0 R /Fit]") {
  return with_outline(
      8,
      {
          {101, fmt::format("<< /Title (A) /Next 102 0 R {} >>", extra_a)},
          {102, "<< /Title (B) /Next 103 0 R /First 111 0 R /Last 112 0 R /Count 2 >>"},
          {103, "<< /Title (C) /Next 104 0 R >>"},
          {104, "<< /Title (D) /Next 105 0 R >>"},
          {105, "<< /Title (E) /Count -3 >>"},
          {111, "<< /Title (B1) /Next 112 0 R >>"},
          {112, "<< /Title (B2) >>"},
      },
      "<< /Type /Outlines /First 101 0 R /Last 105 0 R >>");
}

}  // namespace

TEST(ListBookmarks, NoOutlineListsNothing) {
  EXPECT_TRUE(organize::list_bookmarks(fixture::flat_pages(2), unlimited, 0, no_take_limit).entries.empty());
  auto direct = fixture::document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R /Outlines << /First 9 0 R >> >>"},
      {2, "<< /Type /Pages /Kids [] >>"},
      {9, "<< /Title (X) >>"},
  });
  auto listing = organize::list_bookmarks(direct, unlimited, 0, no_take_limit);
  EXPECT_TRUE(listing.entries.empty());
  EXPECT_FALSE(listing.next_offset);
}

TEST(ListBookmarks, DepthAndPaths) {
  auto doc = five();
  auto top = organize::list_bookmarks(doc, 0, 0, no_take_limit);
  EXPECT_EQ(titles(top), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  auto all = organize::list_bookmarks(doc, unlimited, 0, no_take_limit);
  EXPECT_EQ(titles(all), (std::vector<std::string>{"A", "B", "B1", "B2", "C", "D", "E"}));
  std::vector<Path> paths;
  for (const auto& e : all.entries) paths.push_back(e.path);
  EXPECT_EQ(paths, (std::vector<Path>{{0}, {1}, {1, 0}, {1, 1}, {2}, {3}, {4}}));
  EXPECT_TRUE(all.entries[1].open);
  EXPECT_FALSE(all.entries[6].open);
  EXPECT_FALSE(all.entries[0].open);
  EXPECT_EQ(all.entries[2].id, (cos::ObjectId{111, 0}));
  EXPECT_FALSE(all.next_offset);
}

TEST(ListBookmarks, SkipAndTake) {
  auto doc = five();
  struct Case {
    std::uint64_t skip, take;
    std::vector<std::string> titles;
    std::optional<std::uint64_t> next;
  } cases[] = {
      {2, 2, {"C", "D"}, 4}, {4, 2, {"E"}, std::nullopt}, {0, 0, {}, 0},
      {5, 1, {}, std::nullopt}, {9, 1, {}, std::nullopt}, {3, 2, {"D", "E"}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto listing = organize::list_bookmarks(doc, 0, c.skip, c.take);
    EXPECT_EQ(titles(listing), c.titles) << c.skip << "/" << c.take;
    EXPECT_EQ(listing.next_offset, c.next) << c.skip << "/" << c.take;
  }
}

TEST(ListBookmarks, TitlesAreCleaned) {
  auto doc = with_outline(1,
                          {
                              {101, "<< /Title <0020412000> /Next 102 0 R >>"},
                              {102, "<< /Title /Caf#c3#a9 /Next 103 0 R >>"},
                              {103, "<< /Title <FEFF0000004200200000> /Next 104 0 R >>"},
                              {104, "<< /Title 7 >>"},
                          });
  auto listing = organize::list_bookmarks(doc, unlimited, 0, no_take_limit);
  EXPECT_EQ(titles(listing), (std::vector<std::string>{"A", "Café", "B", ""}));
}

TEST(ListBookmarks, DestinationsLeadToPagesAndViews) {
  // Pages 3..10 are indices 0..7.
  std::map<std::uint32_t, std::string> items = {
      {101, "<< /Title (named) /Next 102 0 R /Dest /N1 >>"},
      {102, "<< /Title (old dests) /Next 103 0 R /Dest (Old) >>"},
      {103, "<< /Title (fith) /Next 104 0 R /Dest (Dict) >>"},
      {104, "<< /Title (integer) /Next 105 0 R /Dest [5 /Fit] >>"},
      {105, "<< /Title (integer out of range) /Next 106 0 R /Dest [8 /Fit] >>"},
      {106, "<< /Title (action) /Next 107 0 R /Dest [99 0 R /Fit] /A << /S /GoTo /D [6 0 R /Fit] >> >>"},
      {107, "<< /Title (xyz) /Next 108 0 R /Dest [4 0 R /XYZ null 500 0] >>"},
      {108, "<< /Title (8 steps) /Next 109 0 R /Dest /S1 >>"},
      {109, "<< /Title (9 steps) /Next 110 0 R /Dest /T0 >>"},
      {110, "<< /Title (no view) /Dest [4 0 R] >>"},
      {60, "<< /Dests << /Kids [61 0 R] >> >>"},
      {61, "<< /Names [(N1) [7 0 R /Fit] (Dict) 62 0 R] /Kids [63 0 R] >>"},
      {62, "<< /D [8 0 R /FitH 700] >>"},
      {63, "<< /Names [(N1) [3 0 R /Fit] /S1 /S2 (S2) /S3 (S3) /S4 (S4) /S5 (S5) /S6 (S6) /S7 (S7) /S8 (S8) [9 0 R /Fit]"
           " (T0) /T1 (T1) /T2 (T2) /T3 (T3) /T4 (T4) /T5 (T5) /T6 (T6) /T7 (T7) /T8 (T8) << /D 64 0 R >>] >>"},
      {64, "65 0 R"},
      {65, "[9 0 R /Fit]"},
  };
  std::map<std::uint32_t, std::string> objects = items;
  std::string kids;
  for (std::uint32_t k = 0; k < 8; ++k) {
    objects[3 + k] = "<< /Type /Page /Parent 2 0 R >>";
    kids += fmt::format("{} 0 R ", 3 + k);
  }
  objects[1] = "<< /Type /Catalog /Pages 2 0 R /Outlines 100 0 R /Names 60 0 R /Dests << /Old [10 0 R /Fit] /N1 [3 0 R] >> >>";
  objects[2] = fmt::format("<< /Type /Pages /Kids [{}] /Count 8 >>", kids);
  objects[100] = "<< /Type /Outlines /First 101 0 R /Last 110 0 R >>";
  auto doc = fixture::document_of(objects);

  auto listing = organize::list_bookmarks(doc, unlimited, 0, no_take_limit);
  ASSERT_EQ(listing.entries.size(), 10u);
  std::vector<std::optional<std::uint64_t>> pages;
  for (const auto& e : listing.entries) pages.push_back(e.page);
  EXPECT_EQ(pages, (std::vector<std::optional<std::uint64_t>>{4, 7, 5, 5, std::nullopt, 3, 1, 6, std::nullopt, 1}));
  const auto& fith = listing.entries[2].view;
  ASSERT_TRUE(fith);
  EXPECT_EQ(fith->fit, "FitH");
  EXPECT_EQ(fith->params, (std::vector<std::optional<double>>{700.0}));
  const auto& xyz = listing.entries[6].view;
  ASSERT_TRUE(xyz);
  EXPECT_EQ(xyz->fit, "XYZ");
  EXPECT_EQ(xyz->params, (std::vector<std::optional<double>>{std::nullopt, 500.0, 0.0}));
  EXPECT_FALSE(listing.entries[4].view);
  EXPECT_FALSE(listing.entries[9].view);
}

// ---- Headings ----

TEST(BookmarksFromHeadings, NestingFollowsTheLevels) {
  auto doc = fixture::flat_pages(3);
  std::vector<organize::Heading> headings = {
      {"A", 0, cos::ObjectId{50, 0}, 1}, {"B", 1, std::nullopt, 2}, {"C", 1, std::nullopt, 2},
      {"D", 2, std::nullopt, 1},         {"E", 2, std::nullopt, 3},
  };
  auto path = organize::bookmarks_from_headings(doc, "Untitled", headings);
  ASSERT_TRUE(path) << path.error().message();
  EXPECT_EQ(*path, Path{0});
  EXPECT_EQ(outline_fixture::tree_text(doc), "{6}Untitled{5}(A{2}(B,C),D{1}(E))");
  auto listing = organize::list_bookmarks(doc, unlimited, 0, no_take_limit);
  ASSERT_EQ(listing.entries.size(), 6u);
  EXPECT_EQ(listing.entries[1].title, "A");
  EXPECT_EQ(listing.entries[1].page, 0u);
  EXPECT_EQ(listing.entries[5].page, 2u);
  auto a = doc.get_object(listing.entries[1].id.number)->as_dictionary();
  ASSERT_TRUE(a->get("SE"));
  EXPECT_EQ(a->get("SE")->as_reference(), (cos::ObjectId{50, 0}));
  EXPECT_EQ(doc.get_object(listing.entries[2].id.number)->as_dictionary()->get("SE"), nullptr);
}

TEST(BookmarksFromHeadings, ExistingBookmarksFollowTheContainer) {
  auto doc = outline_fixture::abc();
  std::vector<organize::Heading> first = {{"H", 0, std::nullopt, 1}};
  ASSERT_TRUE(organize::bookmarks_from_headings(doc, "One", first));
  ASSERT_TRUE(organize::bookmarks_from_headings(doc, "Two", first));
  EXPECT_EQ(outline_fixture::tree_text(doc), "{7}Two{1}(H),One{1}(H),A,B{-2}(B1,B2),C");
}

TEST(BookmarksFromHeadings, RefusalsWriteNothing) {
  auto doc = fixture::flat_pages(3);
  auto before = doc.checkpoint();
  auto r = organize::bookmarks_from_headings(doc, "Untitled", {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "this document has no tagged headings to make bookmarks from");
  std::vector<organize::Heading> bad = {{"A", 0, std::nullopt, 1}, {"B", 3, std::nullopt, 1}, {"C", 9, std::nullopt, 1}};
  r = organize::bookmarks_from_headings(doc, "Untitled", bad);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "page 4 does not exist");
  EXPECT_TRUE(before.matches(doc));
}

// ---- Against mutool and qpdf ----

TEST(ListBookmarksAgainstMutool, SameTitlesNestingAndPages) {
  if (!fixture::have_tool("mutool")) GTEST_SKIP() << "no mutool";
  const fixture::fs::path files[] = {
      fixture::libtasn1,
      fixture::mime_spec,
      fixture::corpus / "sample-files/006-pdflatex-outline/pdflatex-outline.pdf",
      fixture::corpus / "sample-files/014-outlines/mistitled_outlines_example.pdf",
  };
  int compared = 0;
  for (const auto& file : files) {
    auto doc = fixture::load_path(file);
    if (!doc) continue;
    ++compared;
    auto listing = organize::list_bookmarks(*doc, unlimited, 0, no_take_limit);
    std::vector<outline_fixture::Line> ours;
    for (const auto& e : listing.entries)
      ours.push_back({static_cast<int>(e.path.size()) - 1, e.title, e.page ? *e.page + 1 : 0});
    auto theirs = outline_fixture::mutool_outline(file);
    ASSERT_FALSE(theirs.empty()) << file;
    EXPECT_EQ(outline_fixture::to_string(ours), outline_fixture::to_string(theirs)) << file;
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < theirs.size(); ++i)
      if (theirs[i].mark != '|') {
        EXPECT_EQ(listing.entries[i].open, theirs[i].mark == '-') << file << " " << theirs[i].title;
      }

    // In pages of five.
    std::vector<std::string> paged;
    std::optional<std::uint64_t> offset = 0;
    while (offset) {
      auto part = organize::list_bookmarks(*doc, unlimited, *offset, 5);
      EXPECT_LE(part.entries.size(), 5u);
      for (const auto& e : part.entries) paged.push_back(e.title);
      offset = part.next_offset;
    }
    EXPECT_EQ(paged, titles(listing)) << file;
  }
  if (compared == 0) GTEST_SKIP() << "no reference files";
}

TEST(ListBookmarksAgainstMutool, OpenStateAgreesWithQpdf) {
  auto doc = fixture::load_path(fixture::mime_spec);
  if (!doc || !fixture::have_tool("qpdf")) GTEST_SKIP() << "no shared-mime-info-spec.pdf or qpdf";
  auto json = fixture::run(fmt::format("qpdf --json --json-key=outlines {}", fixture::quoted(fixture::mime_spec)));
  ASSERT_TRUE(json);
  // qpdf sorts each item's keys: "kids" comes before "object" and "open".
  std::map<std::uint32_t, bool> theirs;
  static const std::regex item(R"re("object": "(\d+) \d+ R",\s*"open": (true|false))re");
  for (std::sregex_iterator it(json->begin(), json->end(), item), end; it != end; ++it)
    theirs[static_cast<std::uint32_t>(std::stoul((*it)[1]))] = (*it)[2] == "true";
  auto listing = organize::list_bookmarks(*doc, unlimited, 0, no_take_limit);
  ASSERT_EQ(listing.entries.size(), theirs.size());
  int with_children = 0;
  for (std::size_t i = 0; i < listing.entries.size(); ++i) {
    const auto& e = listing.entries[i];
    bool has_children = i + 1 < listing.entries.size() && listing.entries[i + 1].path.size() > e.path.size();
    ASSERT_TRUE(theirs.contains(e.id.number)) << e.title;
    if (!has_children) continue;
    ++with_children;
    EXPECT_EQ(e.open, theirs[e.id.number]) << e.title;
  }
  EXPECT_GT(with_children, 0);
}
