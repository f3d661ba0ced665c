#include "annot/erase_ink.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "annot/comment_lookup.hpp"
#include "annot/edit_frame.hpp"
#include "test_doc.hpp"

namespace quill::annot {
namespace {

using testing::make_doc;
using testing::page_with;
using testing::parse;
using testing::text;

const EditMeta meta{"id", "D:20250101000000Z"};
const char* line = "<< /Subtype /Ink /Rect [0 0 100 1] /InkList [[0 0 100 0]] /C [1 0 0] >>";

TEST(EraseInk, SplitsTheStrokeAroundTheEraser) {
  auto doc = page_with(line);
  auto erased = erase_ink(doc, 0, 0, {{50, 0}}, 10, meta);
  ASSERT_TRUE(erased) << erased.error().message();
  EXPECT_TRUE(*erased);
  const auto strokes = ink_strokes(doc, annotation_dict(doc, 10));
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_DOUBLE_EQ(strokes[0].back().x, 35);
  EXPECT_DOUBLE_EQ(strokes[1].front().x, 65);
  EXPECT_EQ(strokes[0].size(), 8u);
  EXPECT_EQ(text(*annotation_dict(doc, 10).get("Rect")), "[-1.5 -1.5 101.5 1.5]");
}

TEST(EraseInk, MissingTouchesNothingAndErasingAllDeletes) {
  auto doc = page_with(line);
  const auto before = text(*doc.get_object(10));
  EXPECT_EQ(erase_ink(doc, 0, 0, {{50, 50}}, 10, meta), false);
  EXPECT_EQ(text(*doc.get_object(10)), before);
  EXPECT_EQ(erase_ink(doc, 0, 0, {{0, 0}, {100, 0}}, 10, meta), true);
  EXPECT_TRUE(page_annotations(doc, 3).empty());
}

TEST(EraseInk, Refusals) {
  struct Case {
    const char* annotation;
    std::vector<Point> path;
    double size;
    const char* message;
  };
  const Case cases[] = {
      {line, {{0, 0}}, 0, "invalid eraser path"},
      {line, {{NAN, 0}}, 5, "invalid eraser path"},
      {line, {}, 5, "invalid eraser path"},
      {"<< /Subtype /Highlight /Rect [0 0 9 9] >>", {{0, 0}}, 5, "only drawings can be erased"},
      {"<< /Subtype /Ink /Rect [0 0 9 9] /F 128 >>", {{0, 0}}, 5, "the comment is locked"},
  };
  for (const Case& c : cases) {
    auto doc = page_with(c.annotation);
    auto refused = erase_ink(doc, 0, 0, c.path, c.size, meta);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), c.message);
  }
}

}  // namespace
}  // namespace quill::annot
