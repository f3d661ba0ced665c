#include "annot/fill_and_details.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "test_doc.hpp"

namespace quill::annot {
namespace {

using testing::make_doc;
using testing::page_with;
using testing::parse;
using testing::text;

const cos::Dictionary& annotation(const cos::Document& doc, cos::ObjectPtr& holder) {
  holder = doc.get_object(10);
  return *holder->dictionary_or_stream_dict();
}

const EditMeta meta{"id", "D:20250101000000Z"};

TEST(FillColour, SetClampedThenClearedAndRedrawn) {
  auto doc = page_with("<< /Type /Annot /Subtype /Square /Rect [10 10 110 60] /C [1 0 0] >>");
  ASSERT_TRUE(set_fill_colour(doc, 0, 0, Rgb{0.2, 0.4, 1.5}, meta));
  cos::ObjectPtr holder;
  EXPECT_EQ(text(*annotation(doc, holder).get("IC")), "[0.2 0.4 1]");
  EXPECT_NE(annotation(doc, holder).get("AP"), nullptr);
  EXPECT_NE(annotation(doc, holder).get("M"), nullptr);
  ASSERT_TRUE(set_fill_colour(doc, 0, 0, std::nullopt, meta));
  EXPECT_EQ(annotation(doc, holder).get("IC"), nullptr);

  auto box = page_with("<< /Type /Annot /Subtype /FreeText /Rect [10 10 110 60] /DA (0 g /Helv 12 Tf) /Contents (hi) >>");
  ASSERT_TRUE(set_fill_colour(box, 0, 0, Rgb{0, 0, 1}, meta));
  EXPECT_EQ(text(*annotation(box, holder).get("C")), "[0 0 1]");
  EXPECT_EQ(annotation(box, holder).get("IC"), nullptr);
}

TEST(FillColour, RefusalsInTheirOrderChangeNothing) {
  struct Case {
    const char* annotation;
    std::optional<Rgb> colour;
    const char* message;
  };
  const Case cases[] = {
      {"<< /Subtype /Square /Rect [0 0 9 9] /F 128 >>", Rgb{1, 0, 0}, "the comment is locked"},
      {"<< /Subtype /Line /Rect [0 0 9 9] /L [0 0 9 9] >>", Rgb{1, 0, 0},
       "only rectangles, ovals, polygons and text boxes can be filled"},
      {"<< /Subtype /PolyLine /Rect [0 0 9 9] /Vertices [0 0 9 9] >>", Rgb{1, 0, 0},
       "only rectangles, ovals, polygons and text boxes can be filled"},
      {"<< /Subtype /Square /Rect [0 0 9 9] >>", Rgb{NAN, 0, 0}, "invalid fill colour"},
      {"<< /Subtype /Square /Rect [0 0 9 9] >>", Rgb{0, 1e7, 0}, "invalid fill colour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.annotation);
    auto doc = page_with(c.annotation);
    const auto before = text(*doc.get_object(10));
    auto refused = set_fill_colour(doc, 0, 0, c.colour, meta);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), c.message);
    EXPECT_EQ(text(*doc.get_object(10)), before);
  }
}

TEST(CommentDetails, TextsIconAndRefusals) {
  auto highlight = page_with("<< /Subtype /Highlight /Rect [0 0 9 9] /QuadPoints [0 9 9 9 0 0 9 0] >>");
  ASSERT_TRUE(set_comment_details(highlight, 0, 0, std::nullopt, std::string("Review"), 255, meta));
  cos::ObjectPtr holder;
  EXPECT_EQ(text(*annotation(highlight, holder).get("Subj")), "(Review)");
  EXPECT_NE(annotation(highlight, holder).get("M"), nullptr);
  EXPECT_EQ(annotation(highlight, holder).get("AP"), nullptr);

  auto note = page_with("<< /Subtype /Text /Rect [0 0 20 20] /Name /Comment >>");
  ASSERT_TRUE(set_comment_details(note, 0, 0, std::string(""), std::nullopt, 4, meta));
  EXPECT_EQ(annotation(note, holder).get_name("Name"), std::optional<std::string_view>("Key"));
  EXPECT_EQ(text(*annotation(note, holder).get("T")), "()");
  EXPECT_NE(annotation(note, holder).get("AP"), nullptr);

  auto square = page_with("<< /Subtype /Square /Rect [0 0 9 9] >>");
  const auto before = text(*square.get_object(10));
  EXPECT_EQ(set_comment_details(square, 0, 0, std::string("Ann"), std::nullopt, 2, meta).error().message(),
            "only sticky notes have an icon");
  EXPECT_EQ(text(*square.get_object(10)), before);

  auto locked = page_with("<< /Subtype /Text /Rect [0 0 20 20] /F 132 >>");
  EXPECT_EQ(set_comment_details(locked, 0, 0, std::string("Ann"), std::nullopt, 255, meta).error().message(),
            "the comment is locked");
}

}  // namespace
}  // namespace quill::annot
