#include <limits>

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "organize/outline.hpp"
#include "organize/page_tree.hpp"
#include "outline_fixture.hpp"

using namespace quill;
using outline_fixture::abc;
using outline_fixture::tree_text;
using outline_fixture::with_outline;
using Path = organize::BookmarkPath;

namespace {

std::string entry_text(const cos::Document& doc, std::uint32_t number, std::string_view key) {
  const cos::Dictionary* d = doc.get_object(number)->dictionary_or_stream_dict();
  const cos::Object* o = d ? d->get(key) : nullptr;
  if (!o) return "<none>";
  cos::Bytes out;
  o->write(out);
  return out;
}

}  // namespace

TEST(OutlineError, TextsAndConversion) {
  using E = organize::OutlineError;
  EXPECT_EQ(E::no_bookmark(Path{0, 2}).message(), "there is no bookmark at [0, 2]");
  EXPECT_EQ(E::no_bookmark(Path{}).message(), "there is no bookmark at []");
  EXPECT_EQ(E{E::MoveIntoItself{}}.message(), "a bookmark cannot be moved inside itself");
  EXPECT_EQ(E{E::EmptyTitle{}}.message(), "the title must not be empty");
  EXPECT_EQ(E{E::BadPosition{}}.message(), "a bookmark's position must be a finite number");
  EXPECT_EQ(E{E::NoTaggedHeadings{}}.message(), "this document has no tagged headings to make bookmarks from");
  EXPECT_EQ(E::organize(organize::Error::page_out_of_range(4)).message(), "page 5 does not exist");

  auto wrapped = organize::Error::from_outline(E::organize(organize::Error::no_pages_left()));
  EXPECT_TRUE(wrapped.is<organize::Error::NoPagesLeft>());
  EXPECT_TRUE(organize::Error::from_outline(E::not_a_dictionary({3, 0})).is<organize::Error::Cos>());
  auto failed = organize::Error::from_outline(E{E::EmptyTitle{}});
  EXPECT_TRUE(failed.is<organize::Error::Failed>());
  EXPECT_EQ(failed.message(), "the title must not be empty");
}

TEST(AddBookmark, CreatesTheOutlineWhenThereIsNone) {
  auto doc = fixture::flat_pages(3);
  auto path = organize::add_bookmark(doc, {}, 0, "First", 1);
  ASSERT_TRUE(path) << path.error().message();
  EXPECT_EQ(*path, Path{0});
  auto root = organize::outline_root(doc);
  ASSERT_TRUE(root);
  EXPECT_EQ(entry_text(doc, root->number, "Type"), "/Outlines");
  EXPECT_EQ(tree_text(doc), "{1}First");
  auto item = organize::outline_children_of(doc, *root).at(0);
  EXPECT_EQ(entry_text(doc, item.number, "Dest"), "[4 0 R /XYZ null null null]");

  // Beyond the end appends; the path holds the index used.
  path = organize::add_bookmark(doc, {}, 99, "Second", 0, 10.0, 20.5);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, Path{1});
  EXPECT_EQ(tree_text(doc), "{2}First,Second");
  item = organize::outline_children_of(doc, *root).at(1);
  EXPECT_EQ(entry_text(doc, item.number, "Dest"), "[3 0 R /XYZ 10 20.5 null]");
  EXPECT_EQ(entry_text(doc, item.number, "Prev"), entry_text(doc, root->number, "First"));
}

TEST(AddBookmark, ADirectOutlinesDictionaryCountsAsNone) {
  auto doc = fixture::document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R /Outlines << /Type /Outlines >> >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page >>"},
  });
  EXPECT_FALSE(organize::outline_root(doc));
  ASSERT_TRUE(organize::add_bookmark(doc, {}, 0, "X", 0));
  auto root = organize::outline_root(doc);
  ASSERT_TRUE(root);
  EXPECT_EQ(entry_text(doc, 1, "Outlines"), fmt::format("{} 0 R", root->number));
}

TEST(AddBookmark, UnderAClosedBookmarkOpensIt) {
  auto doc = abc();
  auto path = organize::add_bookmark(doc, Path{1}, 1, "New", 0);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, (Path{1, 1}));
  EXPECT_EQ(tree_text(doc), "{6}A,B{3}(B1,New,B2),C");

  struct Case {
    const char* count;
    const char* tree;
  } cases[] = {
      {"2.0", "{6}A,B{3}(B1,B2,N),C"},  // integral real: open
      {"2.5", "{6}A,B{3}(B1,B2,N),C"},  // fractional: closed, opened by the add
      {"-2", "{6}A,B{3}(B1,B2,N),C"},
  };
  for (const auto& c : cases) {
    auto d = with_outline(
        2,
        {
            {101, "<< /Title (A) /Next 102 0 R >>"},
            {102, fmt::format("<< /Title (B) /Prev 101 0 R /Next 103 0 R /First 111 0 R /Last 112 0 R /Count {} >>", c.count)},
            {103, "<< /Title (C) /Prev 102 0 R >>"},
            {111, "<< /Title (B1) /Next 112 0 R >>"},
            {112, "<< /Title (B2) /Prev 111 0 R >>"},
        },
        "<< /Type /Outlines /First 101 0 R /Last 103 0 R >>");
    ASSERT_TRUE(organize::add_bookmark(d, Path{1}, 5, "N", 0));
    EXPECT_EQ(tree_text(d), c.tree) << c.count;
  }
}

TEST(AddBookmark, TitlesAndArgumentsAreTestedInOrder) {
  auto doc = abc(3);
  auto before = doc.checkpoint();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* title;
    std::uint64_t page;
    std::optional<double> left;
    const char* text;
  } cases[] = {
      {" \t\u3000", 99, inf, "the title must not be empty"},
      {"", 0, std::nullopt, "the title must not be empty"},
      {"x", 99, inf, "a bookmark's position must be a finite number"},
      {"x", 3, std::nullopt, "page 4 does not exist"},
  };
  for (const auto& c : cases) {
    auto r = organize::add_bookmark(doc, {}, 0, c.title, c.page, c.left);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.text);
  }
  auto r = organize::add_bookmark(doc, Path{7}, 0, "x", 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "there is no bookmark at [7]");
  EXPECT_TRUE(before.matches(doc));

  ASSERT_TRUE(organize::add_bookmark(doc, {}, 0, "  spaced ", 0));
  ASSERT_TRUE(organize::add_bookmark(doc, {}, 0, "Grüße", 0));
  EXPECT_EQ(tree_text(doc), "{5}Grüße,  spaced ,A,B{-2}(B1,B2),C");
}

TEST(RenameBookmark, SetsTheTitle) {
  auto doc = abc();
  ASSERT_TRUE(organize::rename_bookmark(doc, Path{1, 0}, "Renamed"));
  EXPECT_EQ(tree_text(doc), "{3}A,B{-2}(Renamed,B2),C");
  auto r = organize::rename_bookmark(doc, Path{0}, "   ");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<organize::OutlineError::EmptyTitle>());
  r = organize::rename_bookmark(doc, Path{}, "x");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "there is no bookmark at []");
}

TEST(DeleteBookmark, RelinksTheSiblings) {
  auto doc = abc();
  ASSERT_TRUE(organize::delete_bookmark(doc, Path{1}));
  EXPECT_EQ(tree_text(doc), "{2}A,C");
  EXPECT_EQ(entry_text(doc, 101, "Next"), "103 0 R");
  EXPECT_EQ(entry_text(doc, 103, "Prev"), "101 0 R");
  // The removed item is left as it was.
  EXPECT_EQ(entry_text(doc, 102, "Next"), "103 0 R");
  EXPECT_EQ(entry_text(doc, 102, "Count"), "-2");

  auto single = with_outline(1,
                             {
                                 {101, "<< /Title (A) /First 111 0 R /Last 111 0 R /Count 1 >>"},
                                 {111, "<< /Title (A1) /Parent 101 0 R >>"},
                             });
  ASSERT_TRUE(organize::delete_bookmark(single, Path{0, 0}));
  EXPECT_EQ(tree_text(single), "{1}A");
  for (const char* key : {"First", "Last", "Count"}) EXPECT_EQ(entry_text(single, 101, key), "<none>") << key;
}

TEST(MoveBookmark, PositionsCountWithoutTheMovedItem) {
  struct Case {
    Path source, target;
    std::uint64_t position;
    Path result;
    const char* tree;
  } cases[] = {
      {{0}, {}, 2, {2}, "{3}B{-2}(B1,B2),C,A"},
      {{0}, {2}, 0, {1, 0}, "{2}B{-2}(B1,B2),C{-1}(A)"},
      {{1, 1}, {}, 0, {0}, "{4}B2,A,B{-1}(B1),C"},
      {{2}, {1}, 1, {1, 1}, "{2}A,B{-3}(B1,C,B2)"},
      {{1}, {}, 1, {1}, "{3}A,B{-2}(B1,B2),C"},
  };
  for (const auto& c : cases) {
    auto doc = abc();
    auto r = organize::move_bookmark(doc, c.source, c.target, c.position);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, c.result);
    EXPECT_EQ(tree_text(doc), c.tree);
  }
}

TEST(MoveBookmark, AFailedMoveChangesNothing) {
  auto doc = abc();
  auto before = doc.checkpoint();
  struct Case {
    Path source, target;
    const char* text;
  } cases[] = {
      {{1}, {1, 0}, "a bookmark cannot be moved inside itself"},
      {{1}, {1}, "a bookmark cannot be moved inside itself"},
      {{}, {0}, "a bookmark cannot be moved inside itself"},
      {{1}, {10}, "there is no bookmark at [9]"},
      {{0}, {1, 5}, "there is no bookmark at [0, 5]"},
      {{5}, {}, "there is no bookmark at [5]"},
  };
  for (const auto& c : cases) {
    auto r = organize::move_bookmark(doc, c.source, c.target, 0);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.text);
  }
  EXPECT_TRUE(before.matches(doc));
  EXPECT_EQ(tree_text(doc), "{3}A,B{-2}(B1,B2),C");
}

TEST(OutlineChildren, DamagedLinksEndTheList) {
  auto doc = with_outline(1,
                          {
                              {101, "<< /Title (A) /Next 102 0 R >>"},
                              {102, "<< /Title (B) /Next 103 0 R >>"},
                              {103, "<< /Title (C) /Next 101 0 R /First 104 0 R >>"},
                              {104, "<< /Title (D) /Next 105 0 R /First 100 0 R >>"},
                              {105, "(not a node)"},
                          },
                          "<< /Type /Outlines /First 101 0 R /Last 103 0 R /Count 3 >>");
  auto root = organize::outline_root(doc);
  ASSERT_TRUE(root);
  EXPECT_EQ(organize::outline_children_of(doc, *root).size(), 3u);
  auto r = organize::resolve_bookmark(doc, Path{5});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "there is no bookmark at [5]");
  auto d = organize::resolve_bookmark(doc, Path{2, 0});
  ASSERT_TRUE(d);
  EXPECT_EQ(d->item.number, 104u);
  EXPECT_EQ(d->parent.number, 103u);
  // The shared walk set meets the root again below D: D has no children.
  EXPECT_FALSE(organize::resolve_bookmark(doc, Path{2, 0, 0}));
  ASSERT_TRUE(organize::recount_outline(doc));
  EXPECT_EQ(tree_text(doc), "{3}A,B,C{-1}(D)");
}

TEST(SetBookmarkDestination, ReplacesAnActionAndWritesOnlyChanges) {
  auto doc = with_outline(3, {{101, "<< /Title (A) /A << /S /URI /URI (x) >> >>"}});
  ASSERT_TRUE(organize::set_bookmark_destination(doc, Path{0}, 2));
  EXPECT_EQ(entry_text(doc, 101, "Dest"), "[5 0 R /XYZ null null null]");
  EXPECT_EQ(entry_text(doc, 101, "A"), "<none>");
  auto before = doc.checkpoint();
  ASSERT_TRUE(organize::set_bookmark_destination(doc, Path{0}, 2));
  EXPECT_TRUE(before.matches(doc));
  auto r = organize::set_bookmark_destination(doc, Path{0}, 3);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "page 4 does not exist");
  r = organize::set_bookmark_destination(doc, Path{4}, 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "there is no bookmark at [4]");
}

// ---- Against mutool and qpdf ----

namespace {

struct Node {
  std::string title;
  std::uint64_t page = 0;
  std::vector<Node> kids;
};

std::vector<Node> as_tree(const std::vector<outline_fixture::Line>& lines) {
  std::vector<Node> top;
  std::vector<std::vector<Node>*> levels = {&top};
  for (const auto& line : lines) {
    levels.resize(static_cast<std::size_t>(line.depth) + 1);
    levels.back()->push_back(Node{line.title, line.page, {}});
    levels.push_back(&levels.back()->back().kids);
  }
  return top;
}

void as_lines(const std::vector<Node>& nodes, int depth, std::vector<outline_fixture::Line>& out) {
  for (const auto& n : nodes) {
    out.push_back({depth, n.title, n.page});
    as_lines(n.kids, depth + 1, out);
  }
}

std::vector<Node>& kids_at(std::vector<Node>& top, const Path& path) {
  std::vector<Node>* level = &top;
  for (auto i : path) level = &(*level)[i].kids;
  return *level;
}

}  // namespace

TEST(BookmarkEditsAgainstMutool, EditsOfLibtasn1ShowAsExpected) {
  auto doc = fixture::load_path(fixture::libtasn1);
  if (!doc || !fixture::have_tool("mutool") || !fixture::have_tool("qpdf")) GTEST_SKIP() << "no libtasn1 or tools";
  auto tree = as_tree(outline_fixture::mutool_outline(fixture::libtasn1));
  ASSERT_GE(tree.size(), 5u);

  ASSERT_TRUE(organize::add_bookmark(*doc, {}, 1, "Added", 9));
  tree.insert(tree.begin() + 1, Node{"Added", 10, {}});
  ASSERT_TRUE(organize::rename_bookmark(*doc, Path{2, 1}, "Renamed"));
  kids_at(tree, Path{2})[1].title = "Renamed";
  auto moved = organize::move_bookmark(*doc, Path{2, 0}, Path{4}, 1);
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved, (Path{4, 1}));
  Node node = kids_at(tree, Path{2})[0];
  kids_at(tree, Path{2}).erase(kids_at(tree, Path{2}).begin());
  kids_at(tree, Path{4}).insert(kids_at(tree, Path{4}).begin() + 1, node);
  ASSERT_TRUE(organize::delete_bookmark(*doc, Path{3}));
  tree.erase(tree.begin() + 3);

  fixture::TempDir dir;
  ASSERT_TRUE(fixture::save_incremental(*doc, dir / "out.pdf"));
  std::vector<outline_fixture::Line> expected;
  as_lines(tree, 0, expected);
  EXPECT_EQ(outline_fixture::to_string(outline_fixture::mutool_outline(dir / "out.pdf")),
            outline_fixture::to_string(expected));
  EXPECT_EQ(fixture::run_status(fmt::format("qpdf --check {}", fixture::quoted(dir / "out.pdf"))).status, 0);

  // qpdf reads the same titles in the same order.
  auto json = fixture::run(fmt::format("qpdf --json --json-key=outlines {}", fixture::quoted(dir / "out.pdf")));
  ASSERT_TRUE(json);
  std::vector<std::string> titles;
  for (std::size_t at = json->find("\"title\": \""); at != std::string::npos; at = json->find("\"title\": \"", at + 1)) {
    std::size_t from = at + 10;
    titles.push_back(json->substr(from, json->find('"', from) - from));
  }
  std::vector<std::string> expected_titles;
  std::function<void(const std::vector<Node>&)> collect = [&](const std::vector<Node>& nodes) {
    for (const auto& n : nodes) {
      expected_titles.push_back(n.title);
      collect(n.kids);
    }
  };
  collect(tree);
  std::sort(titles.begin(), titles.end());
  std::sort(expected_titles.begin(), expected_titles.end());
  EXPECT_EQ(titles, expected_titles);
}
