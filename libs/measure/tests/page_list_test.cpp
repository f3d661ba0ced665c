#include "measure/page_list.hpp"

#include <gtest/gtest.h>

#include "measure/page_geometry.hpp"
#include "test_doc.hpp"

namespace quill::measure {
namespace {

using testing::make_doc;
using testing::parse;

std::vector<std::uint32_t> numbers(const std::vector<PageEntry>& pages) {
  std::vector<std::uint32_t> out;
  for (const auto& p : pages) out.push_back(p.id.number);
  return out;
}

TEST(PageList, CyclesSharedKidsAndOddKidsYieldEachPageOnce) {
  auto doc = make_doc({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                       {2, "<< /Type /Pages /Kids [3 0 R 3 0 R 2 0 R 4 0 R << /Type /Page >> 7 /x 5 0 R] >>"},
                       {3, "<< /Type /Page >>"},
                       {4, "<< /Type /Page /Kids [6 0 R] >>"},
                       {5, "<< >>"},
                       {6, "<< /Type /Page >>"}});
  EXPECT_EQ(numbers(page_list(doc)), (std::vector<std::uint32_t>{3, 4, 5}));
}

TEST(PageList, InheritedEntriesAreAppendedInOrder) {
  auto doc = make_doc({{1, "<< /Pages 2 0 R >>"},
                       {2, "<< /Type /Pages /Rotate 90 /MediaBox [0 0 595 842] /Kids 9 0 R >>"},
                       {9, "[3 0 R 4 0 R]"},
                       {3, "<< /Type /Page /Resources << >> >>"},
                       {4, "<< /Type /Page /MediaBox [0 0 10 10] >>"}});
  const auto pages = page_list(doc);
  ASSERT_EQ(pages.size(), 2u);
  const auto& e0 = pages[0].dictionary.entries();
  ASSERT_EQ(e0.size(), 4u);
  EXPECT_EQ(e0[2].key, "MediaBox");
  EXPECT_EQ(e0[3].key, "Rotate");
  EXPECT_TRUE(pages[1].dictionary.get("MediaBox")->eq(parse("[0 0 10 10]")));
  EXPECT_EQ(page_rotation(pages[1], doc), 90);
}

TEST(PageList, MissingRootOrInlinePagesGivesNothing) {
  EXPECT_TRUE(page_list(make_doc({{1, "<< /Pages 2 0 R >>"}, {2, "<< >>"}}, "<< >>")).empty());
  EXPECT_TRUE(page_list(make_doc({{1, "<< /Pages << /Kids [] >> >>"}})).empty());
  EXPECT_TRUE(page_list(make_doc({{1, "<< /Pages 2 0 R >>"}}, "<< /Root 1 >>")).empty());
}

TEST(PageList, PagesNodeWithoutKidsIsSkipped) {
  auto doc = make_doc({{1, "<< /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [3 0 R] >>"}, {3, "<< /Type /Pages >>"}});
  EXPECT_TRUE(page_list(doc).empty());
}

TEST(PageGeometry, RectsRotationAndUserUnit) {
  auto doc = make_doc({{1, "<< >>"}});
  struct Case {
    const char* media;
    Box expected;
  };
  for (const Case& c : {Case{"[0 0 /foo 612 792]", {0, 0, 612, 792}}, Case{"[0 0 612]", {0, 0, 612, 792}},
                        Case{"[612 792 0 0]", {0, 0, 612, 792}}, Case{"[0 0 100 200]", {0, 0, 100, 200}}}) {
    cos::Dictionary page;
    page.set("MediaBox", parse(c.media));
    EXPECT_EQ(page_crop_box(page, doc), c.expected) << c.media;
  }
  cos::Dictionary crop;
  crop.set("MediaBox", parse("[0 0 100 100]"));
  crop.set("CropBox", parse("[100 0 200 100]"));
  EXPECT_EQ(page_crop_box(crop, doc), (Box{0, 0, 100, 100}));
  crop.set("CropBox", parse("[10 10 50 50]"));
  EXPECT_EQ(page_crop_box(crop, doc), (Box{10, 10, 50, 50}));

  for (auto [text, expected] : {std::pair{"-90", 270}, {"450", 90}, {"45", 0}, {"90.5", 0}, {"180.0", 180}, {"(x)", 0}}) {
    cos::Dictionary page;
    page.set("Rotate", parse(text));
    EXPECT_EQ(page_rotation(page, doc), expected) << text;
  }
  for (auto [text, expected] : {std::pair{"0.5", 1.0}, {"100000", 75000.0}, {"2", 2.0}}) {
    cos::Dictionary page;
    page.set("UserUnit", parse(text));
    EXPECT_EQ(page_user_unit(page, doc), expected) << text;
  }
  cos::Dictionary page;
  page.set("MediaBox", parse("[0 0 100 200]"));
  page.set("UserUnit", parse("2"));
  page.set("Rotate", parse("90"));
  EXPECT_EQ(page_view_size(page, doc), (std::array<double, 2>{400, 200}));
}

TEST(PageGeometry, ViewMatrixForQuarterTurn) {
  auto doc = make_doc({{1, "<< >>"}});
  cos::Dictionary page;
  page.set("MediaBox", parse("[0 0 612 792]"));
  page.set("Rotate", parse("90"));
  const auto m = page_view_matrix(page, doc);
  auto map = [&](double u, double v) { return std::pair{m[0] * u + m[2] * v + m[4], m[1] * u + m[3] * v + m[5]}; };
  EXPECT_EQ(map(0, 0), (std::pair{612.0, 0.0}));
  EXPECT_EQ(map(792, 612), (std::pair{0.0, 792.0}));
}

}  // namespace
}  // namespace quill::measure
