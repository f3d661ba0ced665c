#include "annot/restyle.hpp"

#include <gtest/gtest.h>

#include <cmath>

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
const char* square = "<< /Subtype /Square /Rect [0 0 50 50] /C [0 0 1] /CA 0.3 /Border [0 0 1] >>";

TEST(Restyle, OpacityColourAndWidth) {
  struct Case {
    StyleChange change;
    const char* key;
    const char* written;  // empty: removed
  };
  const Case cases[] = {
      {{.opacity = 1}, "CA", ""},
      {{.opacity = 0.5}, "CA", "0.5"},
      {{.opacity = 1.7}, "CA", ""},
      {{.opacity = -0.2}, "CA", "0"},
      {{.colour = Rgb{1.5, -1, 0.5}}, "C", "[1 0 0.5]"},
      {{.width = -2}, "BS", "<</W 0>>"},
      {{.width = 2}, "Border", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    auto doc = page_with(square);
    auto done = restyle_comment(doc, 0, 0, c.change, meta);
    ASSERT_TRUE(done) << done.error().message();
    EXPECT_EQ(entry(doc, c.key), c.written);
    EXPECT_NE(entry(doc, "AP"), "");
  }
  auto dashed = page_with("<< /Subtype /Square /Rect [0 0 50 50] /BS << /S /D /D [3] >> >>");
  ASSERT_TRUE(restyle_comment(dashed, 0, 0, {.width = 2}, meta));
  EXPECT_EQ(entry(dashed, "BS"), "<</S /D/D [3]/W 2>>");

  auto box = page_with("<< /Subtype /FreeText /Rect [0 0 99 99] /DA (/Helv 9 Tf) /C [0 1 0] >>");
  ASSERT_TRUE(restyle_comment(box, 0, 0, {.colour = Rgb{1, 0, 0}}, meta));
  EXPECT_EQ(entry(box, "DA"), "(1 0 0 rg /Helv 9 Tf)");
  EXPECT_EQ(entry(box, "C"), "[0 1 0]");
}

TEST(Restyle, LineWithEndingsGetsRoom) {
  auto doc = page_with("<< /Subtype /Line /Rect [0 0 100 0] /L [0 0 100 0] /BS << /W 2 >> /C [1 0 0] >>");
  ASSERT_TRUE(restyle_comment(doc, 0, 0, {.endings = std::vector{LineEnding::None, LineEnding::OpenArrow}}, meta));
  EXPECT_EQ(entry(doc, "LE"), "[/None /OpenArrow]");
  EXPECT_EQ(entry(doc, "Rect"), "[-14 -14 114 14]");
}

TEST(Restyle, RefusalsChangeNothing) {
  struct Case {
    const char* annotation;
    StyleChange change;
    const char* message;
  };
  const char* line = "<< /Subtype /Line /Rect [0 0 9 9] /L [0 0 9 9] /C [1 0 0] >>";
  const Case cases[] = {
      {"<< /Subtype /Square /Rect [0 0 9 9] /F 128 >>", {.opacity = 1}, "the comment is locked"},
      {"<< /Subtype /Sound /Rect [0 0 9 9] >>", {.opacity = 1},
       "Sound comments can't be restyled yet (their appearance can't be regenerated)"},
      {square, {.colour = Rgb{NAN, 0, 0}}, "invalid style"},
      {square, {.colour = Rgb{2e7, 0, 0}}, "invalid style"},
      {line, {.endings = std::vector{LineEnding::Circle}}, "this comment has no line endings to change"},
      {"<< /Subtype /FreeText /Rect [0 0 99 99] /CL [0 0 5 5 9 9] /RD [10 10 0 0] /DA (/Helv 9 Tf) /C [1 1 1] >>",
       {.endings = std::vector{LineEnding::Circle, LineEnding::Circle}}, "this comment has no line endings to change"},
      {square, {.endings = std::vector<LineEnding>{}}, "this comment has no line endings to change"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.annotation);
    auto doc = page_with(c.annotation);
    const auto before = text(*doc.get_object(10));
    auto refused = restyle_comment(doc, 0, 0, c.change, meta);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), c.message);
    EXPECT_EQ(text(*doc.get_object(10)), before);
  }
}

}  // namespace
}  // namespace quill::annot
