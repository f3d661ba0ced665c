#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "organize/page_operations.hpp"
#include "organize/page_tree.hpp"

using namespace quill;
using fixture::document_of;
using fixture::quoted;

namespace {

std::vector<std::uint32_t> walk_numbers(const cos::Document& doc) {
  std::vector<std::uint32_t> out;
  auto pages = organize::page_tree_walk(doc);
  EXPECT_TRUE(pages.has_value());
  if (pages)
    for (const auto& p : *pages) out.push_back(p.id.number);
  return out;
}

std::string entry_text(const cos::Document& doc, std::uint32_t number, std::string_view key) {
  const cos::Dictionary* d = doc.get_object(number)->dictionary_or_stream_dict();
  const cos::Object* o = d ? d->get(key) : nullptr;
  if (!o) return "<none>";
  cos::Bytes out;
  o->write(out);
  return out;
}

}  // namespace

TEST(RotationValue, ReadsAsTheRuleSays) {
  auto doc = document_of({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] >>"}, {3, "-90"}});
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    cos::Object value;
    std::int64_t expected;
  } cases[] = {
      {cos::Object(90), 90},
      {cos::Object(-90), 270},
      {cos::Object(450), 90},
      {cos::Object(90.0), 90},
      {cos::Object(90.5), 0},
      {cos::Object(inf), 0},
      {cos::Object(std::nan("")), 0},
      {cos::Object(1e300), std::numeric_limits<std::int64_t>::max() % 360},
      {cos::Object(-1e300), std::numeric_limits<std::int64_t>::min() % 360 + 360},
      {cos::Object::new_name("90"), 0},
      {cos::Object::reference(3), 270},
      {cos::Object::reference(99), 0},
  };
  for (const auto& c : cases) {
    cos::Bytes text;
    c.value.write(text);
    EXPECT_EQ(organize::rotation_value(doc, &c.value), c.expected) << text;
  }
  EXPECT_EQ(organize::rotation_value(doc, nullptr), 0);
}

TEST(RotatePages, EveryPageGetsItsOwnRotate) {
  auto doc = document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Rotate 90 >>"},
      {3, "<< /Type /Page /Rotate -90 >>"},
      {4, "<< /Type /Page >>"},
      {5, "<< /Type /Page /Rotate 45 >>"},
      {6, "<< /Type /Page /Rotate 0 >>"},
  });
  std::vector<std::uint64_t> all = {0, 1, 2, 3};
  ASSERT_TRUE(organize::rotate_pages(doc, all, 720));
  EXPECT_EQ(entry_text(doc, 3, "Rotate"), "270");
  EXPECT_EQ(entry_text(doc, 4, "Rotate"), "90");  // inherited, now explicit
  EXPECT_EQ(entry_text(doc, 5, "Rotate"), "45");
  std::vector<std::uint64_t> some = {0, 2, 3, 3};
  ASSERT_TRUE(organize::rotate_pages(doc, some, -90));
  EXPECT_EQ(entry_text(doc, 3, "Rotate"), "180");
  EXPECT_EQ(entry_text(doc, 5, "Rotate"), "315");
  EXPECT_EQ(entry_text(doc, 6, "Rotate"), "180");  // given twice, rotated twice
  EXPECT_EQ(organize::page_rotation(doc, 1).value_or(-1), 90);
  EXPECT_EQ(organize::page_rotation(doc, 3).value_or(-1), 180);
}

TEST(RotatePages, RefusalsComeBeforeAnyWrite) {
  auto doc = fixture::flat_pages(3);
  auto before = doc.checkpoint();
  std::vector<std::uint64_t> bad_last = {0, 1, 7};
  auto r = organize::rotate_pages(doc, bad_last, 90);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "page 8 does not exist");
  std::vector<std::uint64_t> first = {0};
  r = organize::rotate_pages(doc, first, 45);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "rotation must be a multiple of 90 degrees");
  EXPECT_TRUE(before.matches(doc));

  // Tested before the page tree is even looked at.
  auto no_tree = document_of({{1, "<< /Type /Catalog >>"}});
  r = organize::rotate_pages(no_tree, first, 45);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "rotation must be a multiple of 90 degrees");
  r = organize::rotate_pages(no_tree, first, 90);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<organize::Error::NoPageTree>());
}

TEST(PageRotation, OutOfRangeEvenWithoutPages) {
  auto doc = fixture::flat_pages(3);
  auto r = organize::page_rotation(doc, 5);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "page 6 does not exist");
  auto empty = fixture::flat_pages(0);
  r = organize::page_rotation(empty, 0);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<organize::Error::PageOutOfRange>());
}

TEST(MovePages, SelectionKeepsItsDocumentOrder) {
  // Pages A..E are objects 3..7.
  struct Case {
    std::vector<std::uint64_t> pages;
    std::uint64_t target;
    std::vector<std::uint32_t> order;
  } cases[] = {
      {{1}, 3, {3, 5, 6, 4, 7}},
      {{3, 1}, 0, {4, 6, 3, 5, 7}},
      {{0}, 9, {4, 5, 6, 7, 3}},
      {{2, 2, 0}, 1, {4, 3, 5, 6, 7}},
      {{0, 2}, 1, {4, 3, 5, 6, 7}},
      {{}, 2, {3, 4, 5, 6, 7}},
      {{0, 1, 2, 3, 4}, 0, {3, 4, 5, 6, 7}},
  };
  for (const auto& c : cases) {
    auto doc = fixture::flat_pages(5);
    ASSERT_TRUE(organize::move_pages(doc, c.pages, c.target));
    EXPECT_EQ(walk_numbers(doc), c.order) << ::testing::PrintToString(c.pages) << " to " << c.target;
    EXPECT_EQ(entry_text(doc, 2, "Count"), "5");
  }
  auto doc = fixture::flat_pages(5);
  auto before = doc.checkpoint();
  std::vector<std::uint64_t> bad = {5};
  auto r = organize::move_pages(doc, bad, 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "page 6 does not exist");
  EXPECT_TRUE(before.matches(doc));
}

TEST(ReversePages, OnlyTheSelectedPositionsChange) {
  struct Case {
    std::vector<std::uint64_t> pages;
    std::vector<std::uint32_t> order;
  } cases[] = {
      {{0, 1, 2, 3, 4}, {7, 6, 5, 4, 3}},
      {{1, 3, 4}, {3, 7, 5, 6, 4}},
      {{4, 1, 1, 3}, {3, 7, 5, 6, 4}},
      {{0, 1}, {4, 3, 5, 6, 7}},
  };
  for (const auto& c : cases) {
    auto doc = fixture::flat_pages(5);
    ASSERT_TRUE(organize::reverse_pages(doc, c.pages));
    EXPECT_EQ(walk_numbers(doc), c.order) << ::testing::PrintToString(c.pages);
  }
  auto doc = fixture::flat_pages(3);
  auto before = doc.checkpoint();
  struct Refusal {
    std::vector<std::uint64_t> pages;
    const char* text;
  } refusals[] = {
      {{3, 3}, "page 4 does not exist"},
      {{2, 2}, "reversing needs at least two pages"},
      {{}, "reversing needs at least two pages"},
      {{7}, "page 8 does not exist"},
  };
  for (const auto& c : refusals) {
    auto r = organize::reverse_pages(doc, c.pages);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.text);
  }
  EXPECT_TRUE(before.matches(doc));
}

TEST(InsertBlankPage, AtTheStartAndAtTheEnd) {
  auto doc = fixture::flat_pages(2);
  auto first = organize::insert_blank_page(doc, 0, 595, 842);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->generation, 0);
  auto last = organize::insert_blank_page(doc, 3, 100.5, 200);
  ASSERT_TRUE(last);
  auto beyond = organize::insert_blank_page(doc, 99, 10, 10);
  ASSERT_TRUE(beyond);
  EXPECT_EQ(walk_numbers(doc), (std::vector<std::uint32_t>{first->number, 3, 4, last->number, beyond->number}));
  EXPECT_EQ(entry_text(doc, first->number, "MediaBox"), "[0 0 595 842]");
  const cos::Array* box = doc.get_object(last->number)->as_dictionary()->get("MediaBox")->as_array();
  ASSERT_EQ(box->size(), 4u);
  EXPECT_TRUE((*box)[0].is_integer());
  EXPECT_TRUE((*box)[2].is_real());
  EXPECT_EQ((*box)[2].as_number(), 100.5);
  EXPECT_EQ(entry_text(doc, first->number, "Type"), "/Page");
  EXPECT_EQ(entry_text(doc, first->number, "Resources"), "<<>>");
  EXPECT_EQ(entry_text(doc, first->number, "Contents"), "<none>");
  EXPECT_EQ(entry_text(doc, first->number, "Parent"), "2 0 R");
}

TEST(InsertBlankPage, UnusableSizesAreRefusedBeforeAnythingIsAdded) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double width, height;
    const char* text;
  } cases[] = {
      {nan, 100, "the page size is not a number"},
      {100, inf, "the page size is not a number"},
      {-inf, 100, "the page size is not a number"},
      {0, 100, "the page would be smaller than a point"},
      {100, -5, "the page would be smaller than a point"},
      {0.5, 0.5, "the page would be smaller than a point"},
  };
  auto doc = fixture::flat_pages(2);
  auto before = doc.checkpoint();
  for (const auto& c : cases) {
    auto r = organize::insert_blank_page(doc, 0, c.width, c.height);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is<organize::Error::InvalidInput>());
    EXPECT_EQ(r.error().message(), c.text);
  }
  EXPECT_TRUE(before.matches(doc));
  EXPECT_TRUE(organize::insert_blank_page(doc, 0, 1, 1));
}

// ---- Against qpdf, pdfinfo and pdftotext ----

namespace {

bool have_tools() {
  return fixture::have_tool("qpdf") && fixture::have_tool("pdfinfo") && fixture::have_tool("pdftotext");
}

std::string rotation_lines(const fixture::fs::path& file, int pages) {
  auto out = fixture::run(fmt::format("pdfinfo -f 1 -l {} {} | grep rot", pages, quoted(file)));
  return out.value_or("<pdfinfo failed>");
}

std::vector<std::string> page_texts(const fixture::fs::path& file) {
  auto out = fixture::run(fmt::format("pdftotext -layout {} -", quoted(file)));
  std::vector<std::string> pages;
  if (!out) return pages;
  std::size_t from = 0;
  for (std::size_t ff; (ff = out->find('\f', from)) != std::string::npos; from = ff + 1)
    pages.push_back(out->substr(from, ff - from));
  return pages;
}

}  // namespace

TEST(PageOperationsAgainstQpdf, RotateMatchesQpdfRotate) {
  auto doc = fixture::load_path(fixture::libtasn1);
  if (!doc || !have_tools()) GTEST_SKIP() << "no libtasn1.pdf or tools";
  fixture::TempDir dir;
  std::vector<std::uint64_t> pages = {0, 1, 2};
  ASSERT_TRUE(organize::rotate_pages(*doc, pages, 90));
  ASSERT_TRUE(fixture::save_incremental(*doc, dir / "out.pdf"));
  ASSERT_TRUE(fixture::run(fmt::format("qpdf --rotate=+90:1-3 {} {}", quoted(fixture::libtasn1), quoted(dir / "exp.pdf"))));
  EXPECT_EQ(rotation_lines(dir / "out.pdf", 36), rotation_lines(dir / "exp.pdf", 36));
  EXPECT_NE(rotation_lines(dir / "out.pdf", 36), rotation_lines(fixture::libtasn1, 36));
}

TEST(PageOperationsAgainstQpdf, RotatedArabicPages) {
  auto path = fixture::corpus / "sample-files/015-arabic/habibi-rotated.pdf";
  auto doc = fixture::load_path(path);
  if (!doc || !have_tools()) GTEST_SKIP() << "no habibi-rotated.pdf or tools";
  std::vector<std::int64_t> rotations;
  for (std::uint64_t i = 0; i < 4; ++i) rotations.push_back(organize::page_rotation(*doc, i).value_or(-1));
  EXPECT_EQ(rotations, (std::vector<std::int64_t>{90, 180, 270, 0}));
  fixture::TempDir dir;
  std::vector<std::uint64_t> all = {0, 1, 2, 3};
  ASSERT_TRUE(organize::rotate_pages(*doc, all, -90));
  ASSERT_TRUE(fixture::save_incremental(*doc, dir / "out.pdf"));
  ASSERT_TRUE(fixture::run(fmt::format("qpdf --rotate=-90:1-4 {} {}", quoted(path), quoted(dir / "exp.pdf"))));
  EXPECT_EQ(rotation_lines(dir / "out.pdf", 4), rotation_lines(dir / "exp.pdf", 4));
}

TEST(PageOperationsAgainstQpdf, MoveAndReverseMatchQpdfPages) {
  if (!fixture::fs::exists(fixture::libtasn1) || !have_tools()) GTEST_SKIP() << "no libtasn1.pdf or tools";
  struct Case {
    const char* name;
    std::function<organize::Result<void>(cos::Document&)> operation;
    const char* qpdf_pages;
  } cases[] = {
      {"move [1] to 3",
       [](cos::Document& d) {
         std::vector<std::uint64_t> p = {1};
         return organize::move_pages(d, p, 3);
       },
       "1,3,4,2,5-z"},
      {"reverse all",
       [](cos::Document& d) {
         std::vector<std::uint64_t> p;
         for (std::uint64_t i = 0; i < 36; ++i) p.push_back(i);
         return organize::reverse_pages(d, p);
       },
       "z-1"},
      {"reverse {1, 3, 4}",
       [](cos::Document& d) {
         std::vector<std::uint64_t> p = {1, 3, 4};
         return organize::reverse_pages(d, p);
       },
       "1,5,3,4,2,6-z"},
  };
  for (const auto& c : cases) {
    auto doc = fixture::load_path(fixture::libtasn1);
    ASSERT_TRUE(doc);
    fixture::TempDir dir;
    ASSERT_TRUE(c.operation(*doc)) << c.name;
    ASSERT_TRUE(fixture::save_incremental(*doc, dir / "out.pdf"));
    ASSERT_TRUE(fixture::run(fmt::format("qpdf --empty --pages {} {} -- {}", quoted(fixture::libtasn1), c.qpdf_pages,
                                         quoted(dir / "exp.pdf"))));
    auto got = page_texts(dir / "out.pdf");
    auto expected = page_texts(dir / "exp.pdf");
    EXPECT_EQ(got.size(), 36u) << c.name;
    EXPECT_EQ(got, expected) << c.name;
    EXPECT_EQ(fixture::run_status(fmt::format("qpdf --check {}", quoted(dir / "out.pdf"))).status, 0) << c.name;
  }
}

TEST(PageOperationsAgainstQpdf, BlankPageHasTheAskedMediaBox) {
  auto doc = fixture::load_path(fixture::libtasn1);
  if (!doc || !have_tools()) GTEST_SKIP() << "no libtasn1.pdf or tools";
  ASSERT_TRUE(organize::insert_blank_page(*doc, 0, 595, 842));
  fixture::TempDir dir;
  ASSERT_TRUE(fixture::save_incremental(*doc, dir / "out.pdf"));
  EXPECT_EQ(fixture::run(fmt::format("qpdf --show-npages {}", quoted(dir / "out.pdf"))).value_or(""), "37\n");
  auto info = fixture::run(fmt::format("pdfinfo -box -f 1 -l 1 {}", quoted(dir / "out.pdf"))).value_or("");
  std::istringstream lines(info);
  std::string line, media;
  while (std::getline(lines, line))
    if (line.find("MediaBox:") != std::string::npos) media = line.substr(line.find(':') + 1);
  std::istringstream numbers(media);
  std::vector<double> box{std::istream_iterator<double>(numbers), {}};
  EXPECT_EQ(box, (std::vector<double>{0, 0, 595, 842})) << info;
  auto text = fixture::run(fmt::format("pdftotext -f 1 -l 1 {} -", quoted(dir / "out.pdf")));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find_first_not_of(" \n\f"), std::string::npos) << *text;
}
