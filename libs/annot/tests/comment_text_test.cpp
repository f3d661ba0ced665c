#include "annot/comment_text.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "test_doc.hpp"

namespace quill::annot {
namespace {

using testing::make_doc;
using testing::page_with;
using testing::parse;
using testing::text;

const cos::Dictionary& dict(const cos::Document& doc, cos::ObjectPtr& holder) {
  holder = doc.get_object(10);
  return *holder->dictionary_or_stream_dict();
}

std::vector<double> rect(const cos::Document& doc) {
  std::vector<double> out;
  for (const cos::Object& n : *doc.get_object(10)->as_dictionary()->get("Rect")->as_array()) out.push_back(*n.as_number());
  return out;
}

const EditMeta meta{"id", "D:20250101000000Z"};

TEST(CommentText, SquareKeepsItsGeometryAndLosesRichText) {
  auto doc = page_with("<< /Subtype /Square /Rect [0 0 9 9] /AP << /N 11 0 R >> /RC (<p/>) /F 128 >>");
  ASSERT_TRUE(set_comment_text(doc, 0, 0, "new words", meta));
  cos::ObjectPtr holder;
  EXPECT_EQ(text(*dict(doc, holder).get("Contents")), "(new words)");
  EXPECT_EQ(text(*dict(doc, holder).get("AP")), "<</N 11 0 R>>");
  EXPECT_EQ(dict(doc, holder).get("RC"), nullptr);
  EXPECT_NE(dict(doc, holder).get("M"), nullptr);
}

TEST(CommentText, TextBoxIsFittedToTheText) {
  auto zero_width = page_with("<< /Subtype /FreeText /Rect [100 100 100 150] /DA (0 g /Helv 12 Tf) >>");
  ASSERT_TRUE(set_comment_text(zero_width, 0, 0, "Hello", meta));
  const auto fitted = rect(zero_width);
  EXPECT_GE(fitted[2] - fitted[0], 40);
  EXPECT_LE(fitted[2] - fitted[0], 300);
  EXPECT_DOUBLE_EQ(fitted[3], 150);

  auto three = page_with("<< /Subtype /FreeText /Rect [0 0 300 100] /DA (0 g /Helv 12 Tf) >>");
  ASSERT_TRUE(set_comment_text(three, 0, 0, "a\nb\nc", meta));
  const auto box = rect(three);
  EXPECT_NEAR(box[3] - box[1], 51.2, 1e-9);
  cos::ObjectPtr holder;
  EXPECT_NE(dict(three, holder).get("RC"), nullptr);
  EXPECT_NE(dict(three, holder).get("AP"), nullptr);
}

TEST(FontSize, RewritesDaAndGrowsDownwardsOnly) {
  auto doc = page_with("<< /Subtype /FreeText /Rect [0 500 200 560] /DA (0 0 1 rg /Helv 12 Tf) /Contents (Hi) >>");
  ASSERT_TRUE(set_font_size(doc, 0, 0, 14, meta));
  cos::ObjectPtr holder;
  EXPECT_EQ(text(*dict(doc, holder).get("DA")), "(0 0 1 rg /Helv 14 Tf)");
  EXPECT_DOUBLE_EQ(rect(doc)[1], 500);  // the fitted box is smaller: the old bottom stays
  ASSERT_TRUE(set_font_size(doc, 0, 0, 60, meta));
  EXPECT_LT(rect(doc)[1], 500);
  EXPECT_DOUBLE_EQ(rect(doc)[3], 560);

  auto bare = page_with("<< /Subtype /FreeText /Rect [0 500 200 560] /DA (/Helv 9 Tf) >>");
  ASSERT_TRUE(set_font_size(bare, 0, 0, 14, meta));
  EXPECT_EQ(text(*dict(bare, holder).get("DA")), "(0 0 0 rg /Helv 14 Tf)");
}

TEST(FontSize, RefusalsChangeNothing) {
  struct Case {
    const char* annotation;
    double size;
    const char* message;
  };
  const char* box = "<< /Subtype /FreeText /Rect [0 0 99 99] /DA (/Helv 9 Tf) >>";
  const Case cases[] = {
      {"<< /Subtype /Square /Rect [0 0 9 9] /F 128 >>", 12, "the comment is locked"},
      {"<< /Subtype /Square /Rect [0 0 9 9] >>", 12, "only text boxes, typewriter text and callouts have a font size"},
      {box, 400.5, "font size must be 1–400 pt"},
      {box, 0.5, "font size must be 1–400 pt"},
      {box, NAN, "font size must be 1–400 pt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    auto doc = page_with(c.annotation);
    const auto before = text(*doc.get_object(10));
    auto refused = set_font_size(doc, 0, 0, c.size, meta);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), c.message);
    EXPECT_EQ(text(*doc.get_object(10)), before);
  }
  auto doc = page_with(box);
  EXPECT_TRUE(set_font_size(doc, 0, 0, 400, meta));
}

}  // namespace
}  // namespace quill::annot
