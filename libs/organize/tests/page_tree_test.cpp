#include <regex>

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "organize/page_operations.hpp"
#include "organize/page_tree.hpp"

using namespace quill;
using fixture::document_of;

namespace {

std::vector<std::uint32_t> numbers(const std::vector<organize::PageEntry>& pages) {
  std::vector<std::uint32_t> out;
  for (const auto& p : pages) out.push_back(p.id.number);
  return out;
}

std::vector<std::uint32_t> walk_numbers(const cos::Document& doc) {
  auto pages = organize::page_tree_walk(doc);
  EXPECT_TRUE(pages.has_value());
  return pages ? numbers(*pages) : std::vector<std::uint32_t>{};
}

std::string text_of(const cos::Object* o) {
  if (!o) return "<none>";
  cos::Bytes out;
  o->write(out);
  return out;
}

}  // namespace

TEST(PageTreeWalk, OddTreesAreReadAsViewersRead) {
  struct Case {
    const char* name;
    std::map<std::uint32_t, std::string> objects;
    std::vector<std::uint32_t> pages;
  } cases[] = {
      {"a page listed twice is listed once",
       {{2, "<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R] >>"}, {3, "<< /Type /Page >>"}, {4, "<< /Type /Page >>"}},
       {3, 4}},
      {"a kid that refers back to the root",
       {{2, "<< /Type /Pages /Kids [3 0 R 2 0 R 4 0 R] >>"}, {3, "<< /Type /Page >>"}, {4, "<< /Type /Page >>"}},
       {3, 4}},
      {"a loop below the root",
       {{2, "<< /Type /Pages /Kids [5 0 R 3 0 R] >>"},
        {3, "<< /Type /Page >>"},
        {5, "<< /Type /Pages /Kids [6 0 R] >>"},
        {6, "<< /Type /Pages /Kids [5 0 R 7 0 R] >>"},
        {7, "<< /Type /Page >>"}},
       {7, 3}},
      {"/Pages naming a page directly", {{2, "<< /Type /Page /MediaBox [0 0 1 1] >>"}}, {2}},
      {"a node with /Kids and no /Type is descended into",
       {{2, "<< /Type /Pages /Kids [5 0 R] >>"}, {5, "<< /Kids [3 0 R] >>"}, {3, "<< /Type /Page >>"}},
       {3}},
      {"a /Page with /Kids is a page and its kids are not visited",
       {{2, "<< /Type /Pages /Kids [5 0 R] >>"}, {5, "<< /Type /Page /Kids [3 0 R] >>"}, {3, "<< /Type /Page >>"}},
       {5}},
      {"a /Pages node without /Kids yields nothing",
       {{2, "<< /Type /Pages /Kids [5 0 R 3 0 R] >>"}, {5, "<< /Type /Pages >>"}, {3, "<< >>"}},
       {3}},
      {"direct dictionaries, missing objects and non-dictionaries are skipped",
       {{2, "<< /Type /Pages /Kids [<< /Type /Page >> 9 0 R 4 0 R 3 0 R] >>"}, {3, "<< /Type /Page >>"}, {4, "42"}},
       {3}},
      {"/Kids given by reference, and a /Kids that is no array",
       {{2, "<< /Type /Pages /Kids 5 0 R >>"},
        {5, "[3 0 R 6 0 R]"},
        {6, "<< /Type /Pages /Kids 7 >>"},
        {3, "<< /Type /Page >>"}},
       {3}},
      {"a stream counts as its dictionary",
       {{2, "<< /Type /Pages /Kids [3 0 R] >>"}, {3, "<< /Type /Page /Length 0 >>\nstream\n\nendstream"}},
       {3}},
  };
  for (auto& c : cases) {
    c.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    auto doc = document_of(c.objects);
    EXPECT_EQ(walk_numbers(doc), c.pages) << c.name;
    auto count = organize::page_count(doc);
    ASSERT_TRUE(count) << c.name;
    EXPECT_EQ(*count, c.pages.size()) << c.name;
  }
}

TEST(PageTreeWalk, WithoutAUsableRootThereIsNoPageTree) {
  const char* catalogs[] = {
      "<< /Type /Catalog >>",
      "<< /Type /Catalog /Pages << /Type /Pages /Kids [] >> >>",
      "<< /Type /Catalog /Pages 2 >>",
  };
  for (const char* catalog : catalogs) {
    auto doc = document_of({{1, catalog}, {2, "<< /Type /Pages /Kids [] /Count 0 >>"}});
    auto pages = organize::page_tree_walk(doc);
    ASSERT_FALSE(pages) << catalog;
    EXPECT_TRUE(pages.error().is<organize::Error::NoPageTree>());
  }
  auto doc = document_of({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] >>"}});
  doc.trailer.set("Root", cos::Object(1));
  EXPECT_FALSE(organize::pages_root(doc));
  doc.trailer.remove("Root");
  EXPECT_FALSE(organize::pages_root(doc));
}

TEST(PageTreeWalk, InheritedValuesComeFromTheNearestHolderAsStored) {
  auto doc = document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [5 0 R] /MediaBox [0 0 100 200] /CropBox [1 1 2 2] /Resources 9 0 R /Rotate 90 >>"},
      {5, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Rotate 180 >>"},
      {3, "<< /Type /Page /CropBox [5 5 6 6] >>"},
      {4, "<< /Type /Page /Rotate 270 /Resources << /Font << >> >> >>"},
      {9, "<< >>"},
  });
  auto pages = organize::page_tree_walk(doc);
  ASSERT_TRUE(pages);
  ASSERT_EQ(pages->size(), 2u);
  const auto& a = (*pages)[0].inherited;
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a.entries()[0].key, "Resources");
  EXPECT_EQ(a.entries()[1].key, "MediaBox");
  EXPECT_EQ(a.entries()[2].key, "CropBox");
  EXPECT_EQ(a.entries()[3].key, "Rotate");
  EXPECT_EQ(text_of(a.get("Resources")), "9 0 R");  // a reference stays a reference
  EXPECT_EQ(text_of(a.get("MediaBox")), "[0 0 100 200]");
  EXPECT_EQ(text_of(a.get("CropBox")), "[5 5 6 6]");
  EXPECT_EQ(text_of(a.get("Rotate")), "180");
  const auto& b = (*pages)[1].inherited;
  EXPECT_EQ(text_of(b.get("Resources")), "<</Font <<>>>>");
  EXPECT_EQ(text_of(b.get("Rotate")), "270");
  EXPECT_EQ(text_of(b.get("CropBox")), "[1 1 2 2]");
}

TEST(PageTreeWalk, StopsAfterAMillionNodesWithThePagesFoundSoFar) {
  // Missing objects count as visited nodes; the root and the first page are
  // the other two.
  for (std::uint32_t missing : {999'997u, 999'998u}) {
    auto doc = cos::Document::new_empty();
    std::uint32_t first = doc.add_dictionary(cos::Dictionary());
    std::uint32_t last = doc.add_dictionary(cos::Dictionary());
    cos::Array kids;
    kids.reserve(missing + 2);
    kids.push_back(cos::Object::reference(first));
    for (std::uint32_t i = 0; i < missing; ++i) kids.push_back(cos::Object::reference(10'000'000 + i));
    kids.push_back(cos::Object::reference(last));
    cos::Dictionary root;
    root.set("Type", cos::Object::new_name("Pages"));
    root.set("Kids", cos::Object(std::move(kids)));
    auto root_id = organize::pages_root(doc);
    ASSERT_TRUE(root_id);
    doc.set_object(root_id->number, 0, cos::Object(std::move(root)));
    auto expected = missing == 999'997u ? std::vector<std::uint32_t>{first, last} : std::vector<std::uint32_t>{first};
    EXPECT_EQ(walk_numbers(doc), expected) << missing;
  }
}

TEST(PageTreeWalk, DeepTreesDoNotRecurse) {
  auto doc = cos::Document::new_empty();
  auto root_id = organize::pages_root(doc);
  ASSERT_TRUE(root_id);
  std::uint32_t page = doc.add_dictionary(cos::Dictionary());
  std::uint32_t child = page;
  for (int depth = 0; depth < 200'000; ++depth) {
    cos::Dictionary node;
    node.set("Kids", cos::Object(cos::Array{cos::Object::reference(child)}));
    child = doc.add_dictionary(std::move(node));
  }
  cos::Dictionary root;
  root.set("Type", cos::Object::new_name("Pages"));
  root.set("Kids", cos::Object(cos::Array{cos::Object::reference(child)}));
  doc.set_object(root_id->number, 0, cos::Object(std::move(root)));
  EXPECT_EQ(walk_numbers(doc), std::vector<std::uint32_t>{page});
}

TEST(RebuildPageTree, WritesOneFlatNode) {
  auto doc = document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [5 0 R 4 0 R] /Count 2 /MediaBox [0 0 100 200] /Rotate 90 /Parent 1 0 R >>"},
      {5, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Resources << >> /CropBox [1 1 9 9] >>"},
      {3, "<< /Type /Page /Parent 5 0 R /CropBox [2 2 8 8] >>"},
      {4, "<< /Type /Page /Parent 2 0 R /Rotate 0 >>"},
  });
  auto pages = organize::page_tree_walk(doc);
  ASSERT_TRUE(pages);
  ASSERT_TRUE(organize::rebuild_page_tree(doc, *pages));
  auto root = doc.get_object(2)->as_dictionary();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(text_of(root->get("Kids")), "[3 0 R 4 0 R]");
  EXPECT_EQ(text_of(root->get("Count")), "2");
  for (const char* key : {"Resources", "MediaBox", "CropBox", "Rotate", "Parent"})
    EXPECT_EQ(root->get(key), nullptr) << key;
  auto p3 = doc.get_object(3)->as_dictionary();
  EXPECT_EQ(text_of(p3->get("Parent")), "2 0 R");
  EXPECT_EQ(text_of(p3->get("CropBox")), "[2 2 8 8]");  // its own, not the node's
  EXPECT_EQ(text_of(p3->get("MediaBox")), "[0 0 100 200]");
  EXPECT_EQ(text_of(p3->get("Rotate")), "90");
  EXPECT_EQ(text_of(p3->get("Resources")), "<<>>");
  auto p4 = doc.get_object(4)->as_dictionary();
  EXPECT_EQ(text_of(p4->get("Rotate")), "0");
  EXPECT_EQ(walk_numbers(doc), (std::vector<std::uint32_t>{3, 4}));

  // The list is written exactly: twice listed, twice referenced; empty, empty.
  std::vector<organize::PageEntry> twice = {(*pages)[1], (*pages)[1]};
  ASSERT_TRUE(organize::rebuild_page_tree(doc, twice));
  EXPECT_EQ(text_of(doc.get_object(2)->as_dictionary()->get("Kids")), "[4 0 R 4 0 R]");
  EXPECT_EQ(text_of(doc.get_object(2)->as_dictionary()->get("Count")), "2");
  ASSERT_TRUE(organize::rebuild_page_tree(doc, {}));
  EXPECT_EQ(text_of(doc.get_object(2)->as_dictionary()->get("Kids")), "[]");
  EXPECT_EQ(text_of(doc.get_object(2)->as_dictionary()->get("Count")), "0");
}

TEST(RebuildPageTree, APageThatIsNoDictionaryFails) {
  auto doc = document_of({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] >>"}, {3, "7"}});
  std::vector<organize::PageEntry> list = {{{3, 0}, {}}};
  auto r = organize::rebuild_page_tree(doc, list);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "object 3 0 R is not a dictionary");
}

TEST(RecoverPageTree, LoosePagesGetANewRootInFileOrder) {
  auto doc = document_of({
      {1, "<< /Type /Catalog >>"},
      {7, "<< /Type /Page /MediaBox [0 0 10 10] >>"},
      {4, "<< /Type /Pages /Kids [] >>"},
      {3, "<< /Type /Page >>"},
      {5, "<< /Type /Page >>"},
  });
  auto added = doc.add_dictionary(cos::Dictionary());  // only in memory: sorts last
  cos::Dictionary page;
  page.set("Type", cos::Object::new_name("Page"));
  doc.set_object(added, 0, cos::Object(page));
  auto recovered = organize::recover_page_tree(doc);
  ASSERT_TRUE(recovered);
  EXPECT_EQ(*recovered, 4u);
  // pdf_of writes objects in ascending number order.
  EXPECT_EQ(walk_numbers(doc), (std::vector<std::uint32_t>{3, 5, 7, added}));
  auto pages = organize::pages_root(doc);
  ASSERT_TRUE(pages);
  EXPECT_GT(pages->number, added);
}

TEST(RecoverPageTree, ATreeWithPagesIsLeftAlone) {
  auto doc = fixture::flat_pages(2);
  auto before = doc.checkpoint();
  auto recovered = organize::recover_page_tree(doc);
  ASSERT_TRUE(recovered);
  EXPECT_EQ(*recovered, 0u);
  EXPECT_TRUE(before.matches(doc));

  auto empty = document_of({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] >>"}});
  auto empty_before = empty.checkpoint();
  EXPECT_EQ(organize::recover_page_tree(empty).value_or(99), 0u);
  EXPECT_TRUE(empty_before.matches(empty));
}

TEST(PageIndices, TheFirstBadIndexFails) {
  std::vector<organize::PageEntry> three(3);
  std::vector<std::uint64_t> bad = {1, 5, 7};
  auto r = organize::check_page_indices(three, bad);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "page 6 does not exist");
  std::vector<std::uint64_t> zero = {0};
  r = organize::check_page_indices({}, zero);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<organize::Error::Failed>());
  EXPECT_EQ(r.error().message(), "the document's page tree lists no pages: the file is damaged");
  EXPECT_TRUE(organize::check_page_indices({}, {}));
}

// ---- Against qpdf ----

namespace {

std::vector<std::uint32_t> qpdf_page_objects(const fixture::fs::path& file) {
  std::vector<std::uint32_t> out;
  auto json = fixture::run(fmt::format("qpdf --json --json-key=pages {}", fixture::quoted(file)));
  if (!json) return out;
  // Only the page's own "object", not those of its images (deeper indented).
  static const std::regex object(R"re(\n      "object": "(\d+) \d+ R")re");
  for (std::sregex_iterator it(json->begin(), json->end(), object), end; it != end; ++it)
    out.push_back(static_cast<std::uint32_t>(std::stoul((*it)[1])));
  return out;
}

}  // namespace

TEST(PageTreeWalkAgainstQpdf, CorpusFilesListTheSamePages) {
  if (!fixture::have_tool("qpdf") || !fixture::fs::exists(fixture::corpus)) GTEST_SKIP() << "no qpdf or corpus";
  int compared = 0;
  for (const auto& path : fixture::clean_corpus_files()) {
    auto doc = fixture::load_path(path);
    ASSERT_TRUE(doc) << path;
    // qpdf's --show-npages prints the root's /Count as written (9999999999 in
    // one file); its page list is the pages it finds.
    auto expected = qpdf_page_objects(path);
    auto count = organize::page_count(*doc);
    ASSERT_TRUE(count) << path;
    EXPECT_EQ(*count, expected.size()) << path;
    EXPECT_EQ(walk_numbers(*doc), expected) << path;
    ++compared;
  }
  EXPECT_GT(compared, 100);
}

TEST(PageTreeWalkAgainstQpdf, TwoLevelTreeOfLibtasn1) {
  auto doc = fixture::load_path(fixture::libtasn1);
  if (!doc || !fixture::have_tool("qpdf")) GTEST_SKIP() << "no libtasn1.pdf or qpdf";
  EXPECT_EQ(organize::page_count(*doc).value_or(0), 36u);
  EXPECT_EQ(walk_numbers(*doc), qpdf_page_objects(fixture::libtasn1));
}

TEST(PageTreeWalkAgainstQpdf, APagesLoopEndsAndARebuildRepairsIt) {
  auto path = fixture::corpus / "pdfjs/Pages-tree-refs.pdf";
  auto doc = fixture::load_path(path);
  if (!doc || !fixture::have_tool("qpdf")) GTEST_SKIP() << "no Pages-tree-refs.pdf or qpdf";
  EXPECT_EQ(walk_numbers(*doc), std::vector<std::uint32_t>{6});
  ASSERT_TRUE(organize::move_pages(*doc, {}, 0));
  fixture::TempDir dir;
  ASSERT_TRUE(fixture::save_full(*doc, dir / "out.pdf"));
  EXPECT_EQ(fixture::run_status(fmt::format("qpdf --check {}", fixture::quoted(dir / "out.pdf"))).status, 0);
  EXPECT_EQ(fixture::run(fmt::format("qpdf --show-npages {}", fixture::quoted(dir / "out.pdf"))).value_or(""), "1\n");
}
