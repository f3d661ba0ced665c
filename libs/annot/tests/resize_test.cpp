#include "annot/resize.hpp"

#include <gtest/gtest.h>

#include "annot/comment_rect.hpp"
#include "test_doc.hpp"

namespace quill::annot {
namespace {

using testing::make_doc;
using testing::page_with;
using testing::parse;
using testing::text;

std::string entry(const cos::Document& doc, std::string_view key) {
  const cos::Object* value = doc.get_object(10)->dictionary_or_stream_dict()->get(key);
  return value ? text(*value) : "";
}

const EditMeta meta{"id", "D:20250101000000Z"};
const char* callout =
    "<< /Subtype /FreeText /Rect [0 0 300 300] /CL [50 50 80 120 0 0] /RD [1 1 1 1] /BS << /W 1 >> "
    "/DA (0 g /Helv 12 Tf) /Contents (hi) >>";

TEST(CommentRect, CalloutLeaderFollowsTheBox) {
  auto doc = page_with(callout);
  ASSERT_TRUE(set_comment_rect(doc, {10, 0}, {200, 150, 100, 100}, meta, RefreshMode::Direct));
  EXPECT_EQ(entry(doc, "Rect"), "[39.5 39.5 200 150]");
  EXPECT_EQ(entry(doc, "RD"), "[60.5 60.5 0 0]");
  EXPECT_EQ(entry(doc, "CL"), "[50 50 80 120 100 125]");
  EXPECT_NE(entry(doc, "AP"), "");

  auto above = page_with("<< /Subtype /FreeText /Rect [0 0 300 300] /CL [50 50 150 300 0 0] /DA (0 g /Helv 12 Tf) >>");
  ASSERT_TRUE(set_comment_rect(above, {10, 0}, {100, 100, 200, 150}, meta, RefreshMode::Checked));
  EXPECT_EQ(entry(above, "CL"), "[50 50 150 300 150 150]");
}

TEST(CommentRect, PlainBoxesAndTooSmall) {
  auto doc = page_with("<< /Subtype /Square /Rect [0 0 9 9] /RD [1 1 1 1] /CL [1 2 3 4] >>");
  ASSERT_TRUE(set_comment_rect(doc, {10, 0}, {200, 50, 100, 51}, meta, RefreshMode::Checked));
  EXPECT_EQ(entry(doc, "Rect"), "[100 50 200 51]");
  EXPECT_EQ(entry(doc, "RD"), "");
  const auto before = text(*doc.get_object(10));
  EXPECT_EQ(set_comment_rect(doc, {10, 0}, {100, 50, 200, 50.5}, meta, RefreshMode::Checked).error().message(),
            "invalid rectangle (too small)");
  EXPECT_EQ(text(*doc.get_object(10)), before);
}

TEST(ResizeComment, DrawingKeepsItsMargins) {
  auto doc = page_with("<< /Subtype /Ink /Rect [8 8 32 22] /InkList [[10 10 30 20]] /C [1 0 0] >>");
  auto resized = resize_comment(doc, 0, 0, {0, 0, 48, 28}, meta);
  ASSERT_TRUE(resized) << resized.error().message();
  EXPECT_EQ(entry(doc, "InkList"), "[[2 2 46 26]]");
  EXPECT_EQ(entry(doc, "Rect"), "[0 0 48 28]");
  EXPECT_EQ(resize_comment(doc, 0, 0, {0, 0, 3, 28}, meta).error().message(), "invalid rectangle (too small)");
}

TEST(ResizeComment, ByKind) {
  struct Case {
    const char* annotation;
    Box rect;
    const char* message;  // none when accepted
  };
  const Case cases[] = {
      {"<< /Subtype /Stamp /Rect [0 0 9 9] >>", {0, 0, 0.5, 9}, nullptr},
      {"<< /Subtype /Square /Rect [0 0 9 9] >>", {0, 0, 0.5, 9}, "invalid rectangle (too small)"},
      {"<< /Subtype /Line /Rect [0 0 9 9] /L [0 0 9 9] >>", {0, 0, 50, 50}, "Line comments can't be resized"},
      {"<< /Subtype /Text /Rect [0 0 9 9] >>", {0, 0, 50, 50}, "Text comments can't be resized"},
      {"<< /Rect [0 0 9 9] >>", {0, 0, 50, 50}, " comments can't be resized"},
      {"<< /Subtype /Ink /Rect [0 0 9 9] >>", {0, 0, 50, 50}, "the drawing has no strokes"},
      {"<< /Subtype /Square /Rect [0 0 9 9] /F 128 >>", {0, 0, 50, 50}, "the comment is locked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.annotation);
    auto doc = page_with(c.annotation);
    auto done = resize_comment(doc, 0, 0, c.rect, meta);
    if (c.message == nullptr) {
      EXPECT_TRUE(done) << done.error().message();
    } else {
      ASSERT_FALSE(done);
      EXPECT_EQ(done.error().message(), c.message);
    }
  }
}

}  // namespace
}  // namespace quill::annot
