#include "annot/building_blocks.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include <fonts/text_width.hpp>

#include "annot/appearance.hpp"
#include "annot/comment_lookup.hpp"
#include "annot/number_format.hpp"
#include "test_doc.hpp"

namespace quill::annot {
namespace {

using testing::parse;
using testing::text;

std::string content(const cos::Stream& s) {
  auto bytes = s.decode_strict();
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(LineEndingShapes, EachShapeAtAHorizontalEnd) {
  struct Case {
    const char* name;
    const char* expected;
  };
  // A line from (0, 0) to (100, 0), width 0: size 6, half size 3.
  for (const Case& c : {
           Case{"Square", "-3 -3 6 6 re h B\n"},
           Case{"Diamond", "3 0 m 0 3 l -3 0 l 0 -3 l h B\n"},
           Case{"ClosedArrow", "5.196 3 m 0 0 l 5.196 -3 l h B\n"},
           Case{"ROpenArrow", "-5.196 -3 m 0 0 l -5.196 3 l S\n"},
           Case{"Butt", "0 -3 m 0 3 l S\n"},
           Case{"Slash", "2.121 -2.121 m -2.121 2.121 l S\n"},
       }) {
    std::string out;
    EXPECT_TRUE(draw_line_ending(out, c.name, {0, 0}, {100, 0}, 0)) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
  std::string circle;
  EXPECT_TRUE(draw_line_ending(circle, "Circle", {0, 0}, {100, 0}, 0));
  EXPECT_EQ(circle, ellipse_path(-3, -3, 3, 3) + "B\n");
  EXPECT_EQ(ellipse_path(0, 0, 2, 2), "2 1 m\n2 1.552 1.552 2 1 2 c\n0.448 2 0 1.552 0 1 c\n0 0.448 0.448 0 1 0 c\n1.552 0 2 0.448 2 1 c\nh\n");
  std::string none;
  EXPECT_FALSE(draw_line_ending(none, "Square", {0, 0}, {INFINITY, 0}, 1));
  EXPECT_FALSE(draw_line_ending(none, "\xff", {0, 0}, {1, 0}, 1));
}

TEST(TextStamps, FrameLabelAndByLine) {
  auto sign = text_stamp_appearance(15, {0, 0, 200, 50}, {0.85, 0.35, 0.05}, std::nullopt, 1, {});
  const std::string c = content(sign);
  EXPECT_EQ(c.find("/GS0"), std::string::npos);
  // Tag stamps: the text area starts 0.45 H from the left, the label is white.
  const double units = fonts::helvetica_text_width("SIGN HERE", 1000);
  const double x = 22.5 + ((200 - 6 - 22.5) - units * 26 / 1000 * 1.12) / 2;
  EXPECT_NE(c.find("/HelvB 26 Tf\n1 0 0 1 " + fmt_number(x) + " " + fmt_number((50 - 0.72 * 26) / 2) + " Tm (SIGN HERE) Tj\n"),
            std::string::npos)
      << c;

  auto narrow = text_stamp_appearance(9, {0, 0, 60, 50}, {0.8, 0.1, 0.1}, std::string("by Ann"), 0.5, {});
  const std::string n = content(narrow);
  EXPECT_EQ(n.substr(0, 8), "/GS0 gs\n");
  // The long label shrinks until its measured width fills the usable width exactly.
  const double b = 3, L = 2 * b, A = 60 - 2 * b - L, G = A - 4;
  const double label_units = fonts::helvetica_text_width("NOT FOR PUBLIC RELEASE", 1000);
  const double s0 = 25;
  const double s = s0 * G / (label_units * s0 / 1000 * 1.12);
  EXPECT_NE(n.find("/HelvB " + fmt_number(s) + " Tf\n"), std::string::npos) << n;
  EXPECT_NE(n.find("/Helv " + fmt_number(11) + " Tf\n"), std::string::npos) << n;
  EXPECT_NE(n.find("(by Ann) Tj\nET\n"), std::string::npos);
  // The tint frame: each component moved 88 % of the way to white.
  EXPECT_EQ(n.substr(8, 25), "0.976 0.892 0.892 rg\n0.8 ");
}

TEST(Icons, AttachmentsAndNotes) {
  auto drawn = [](std::string_view t) {
    auto s = annot_build_appearance(*parse(t).as_dictionary());
    return s ? content(*s) : std::string("none");
  };
  EXPECT_NE(drawn("<< /Subtype /FileAttachment /Rect [0 0 5 5] /Name /Foo >>").find("10 2 m 10 9 l S\n"), std::string::npos);
  EXPECT_NE(drawn("<< /Subtype /FileAttachment /Rect [0 0 5 5] /Name /Graph >>").find("5 3 3 6 re"), std::string::npos);
  EXPECT_EQ(drawn("<< /Subtype /FileAttachment /Rect [0 0 5 5] >>").substr(0, 46),
            "0 0.47 0.84 rg\n0 0.47 0.84 RG\n1.2 w 1 j 1 J\n10");
  EXPECT_NE(drawn("<< /Subtype /Text /Rect [0 0 5 5] /Name /Comment /C [0 0 1] >>").find("3 18.5 m 17 18.5 l"), std::string::npos);
}

TEST(FreeTextLayout, AlignmentAndSizes) {
  auto line = [](std::string_view t) {
    auto s = annot_build_appearance(*parse(t).as_dictionary());
    const std::string c = s ? content(*s) : "";
    const auto at = c.find("1 0 0 1 ");
    return at == std::string::npos ? std::string() : c.substr(at, c.find(" Tm", at) - at);
  };
  const double w = fonts::helvetica_text_width("Word", 14);
  EXPECT_EQ(line("<< /Subtype /FreeText /Rect [0 0 200 100] /DA (/Helv 14 Tf) /Q 2 /Contents (Word) >>"),
            "1 0 0 1 " + fmt_number(198 - w) + " 85.4");
  EXPECT_EQ(line("<< /Subtype /FreeText /Rect [0 0 200 100] /DA (/Helv 14 Tf) /Q 1 /Contents (Word) >>"),
            "1 0 0 1 " + fmt_number(2 + 0.5 * (196 - w)) + " 85.4");
  EXPECT_EQ(line("<< /Subtype /FreeText /Rect [0 0 200 100] /DA (/Helv 0 Tf) /Contents (Word) >>"), "1 0 0 1 2 87.2");
}

TEST(Destinations, PageIndexes) {
  auto doc = testing::make_doc({{1, "<< >>"}, {9, "[4 0 R /Fit]"}});
  const std::vector<cos::ObjectId> pages = {{3, 0}, {4, 0}};
  EXPECT_EQ(destination_page_index(doc, pages, parse("9 0 R")), std::optional<std::size_t>(1));
  EXPECT_EQ(destination_page_index(doc, pages, parse("[0 /XYZ]")), std::optional<std::size_t>(0));
  EXPECT_EQ(destination_page_index(doc, pages, parse("[-1 /XYZ]")), std::nullopt);
  EXPECT_EQ(destination_page_index(doc, pages, parse("[4 1 R]")), std::nullopt);
  EXPECT_EQ(destination_page_index(doc, pages, parse("[]")), std::nullopt);
}

}  // namespace
}  // namespace quill::annot
