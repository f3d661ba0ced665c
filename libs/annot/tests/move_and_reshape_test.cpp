#include "annot/move_and_reshape.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "test_doc.hpp"

namespace quill::annot {
namespace {

using testing::make_doc;
using testing::page_with;
using testing::parse;
using testing::text;

std::string entry(const cos::Document& doc, std::uint32_t number, std::string_view key) {
  const cos::Object* value = doc.get_object(number)->dictionary_or_stream_dict()->get(key);
  return value ? text(*value) : "";
}

const EditMeta meta{"id", "D:20250101000000Z"};

TEST(MoveComment, ShiftsEveryStoredCoordinateAndThePopup) {
  auto doc = page_with(
      "<< /Subtype /Ink /Rect [10 10 50 50 7] /InkList [[10 10 20 20] /odd] /QuadPoints [0 1 2 3 4 5 6 7] "
      "/AP << /N 11 0 R >> /Popup 12 0 R >>");
  doc.set_object(12, 0, parse("<< /Subtype /Popup /Rect [100 100 200 150] >>"));
  ASSERT_TRUE(move_comment(doc, 0, 0, 5, -5, meta));
  EXPECT_EQ(entry(doc, 10, "Rect"), "[15 5 55 45 7]");
  const cos::Object* rect = doc.get_object(10)->as_dictionary()->get("Rect");
  EXPECT_TRUE((*rect->as_array())[0].is_real());
  EXPECT_TRUE((*rect->as_array())[4].is_integer());
  EXPECT_EQ(entry(doc, 10, "InkList"), "[[15 5 25 15] /odd]");
  EXPECT_EQ(entry(doc, 10, "QuadPoints"), "[5 -4 7 -2 9 0 11 2]");
  EXPECT_EQ(entry(doc, 10, "AP"), "<</N 11 0 R>>");
  EXPECT_EQ(entry(doc, 10, "M"), "(D:20250101000000Z)");
  EXPECT_EQ(entry(doc, 12, "Rect"), "[105 95 205 145]");
  EXPECT_EQ(entry(doc, 12, "M"), "");
}

TEST(MoveComment, RefusalsChangeNothing) {
  auto doc = page_with("<< /Subtype /Square /Rect [0 0 9 9] /F 128 >>");
  const auto before = doc.changed_object_numbers();
  EXPECT_EQ(move_comment(doc, 5, 0, NAN, 0, meta).error().message(), "invalid offset");
  EXPECT_EQ(move_comment(doc, 5, 0, 0, 1e7, meta).error().message(), "invalid offset");
  EXPECT_EQ(move_comment(doc, 0, 0, 1, 1, meta).error().message(), "the comment is locked");
  EXPECT_EQ(doc.changed_object_numbers(), before);
}

TEST(ReshapeComment, LineGetsNewEndsRectAndAppearance) {
  auto doc = page_with("<< /Subtype /Line /Rect [0 0 10 10] /L [0 0 10 10] /C [0 0 1] >>");
  EXPECT_EQ(reshape_comment(doc, 0, 0, {{0, 0}, {5, 5}, {9, 9}}, meta).error().message(), "a line has two ends");
  ASSERT_TRUE(reshape_comment(doc, 0, 0, {{100, 100}, {200, 150}}, meta));
  EXPECT_EQ(entry(doc, 10, "L"), "[100 100 200 150]");
  EXPECT_NE(entry(doc, 10, "Rect"), "[0 0 10 10]");
  EXPECT_NE(entry(doc, 10, "AP"), "");
}

TEST(ReshapeComment, Refusals) {
  struct Case {
    const char* annotation;
    std::size_t points;
    const char* message;
  };
  const Case cases[] = {
      {"<< /Subtype /Square /Rect [0 0 9 9] >>", 3, "Square comments have no points to move"},
      {"<< /Subtype /Line /Rect [0 0 9 9] /L [0 0 9 9] /Measure << >> >>", 7, "a measurement's points are where it measured"},
      {"<< /Subtype /Polygon /Rect [0 0 9 9] /Vertices [0 0 9 9 0 9] >>", 100001, "at most 100000 points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.annotation);
    auto doc = page_with(c.annotation);
    std::vector<Point> points;
    for (std::size_t i = 0; i < c.points; ++i) points.push_back({double(i % 500), double(i / 500)});
    const auto before = doc.changed_object_numbers();
    auto refused = reshape_comment(doc, 0, 0, points, meta);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), c.message);
    EXPECT_EQ(doc.changed_object_numbers(), before);
  }
}

}  // namespace
}  // namespace quill::annot
