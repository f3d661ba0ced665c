#include "annot/appearance.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "annot/building_blocks.hpp"
#include "annot/number_format.hpp"
#include "test_doc.hpp"

namespace quill::annot {
namespace {

using testing::parse;
using testing::text;

cos::Dictionary dict(std::string_view t) { return *parse(t).as_dictionary(); }

std::string content(const cos::Stream& s) {
  auto bytes = s.decode_strict();
  EXPECT_TRUE(bytes.has_value());
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

struct Drawn {
  std::string content;
  std::string form;  // the stream dictionary
};

std::optional<Drawn> draw(std::string_view annotation) {
  auto stream = annot_build_appearance(dict(annotation));
  if (!stream) return std::nullopt;
  return Drawn{content(*stream), text(cos::Object(stream->dict))};
}

TEST(FmtNumber, Table) {
  for (auto [v, expected] : {std::pair{12.0, "12"}, {0.12345, "0.123"}, {-3.10, "-3.1"}, {0.0004, "0"},
                             {0.0006, "0.001"}, {-0.0004, "0"}, {1.5, "1.5"}, {2.0, "2"}, {0.82, "0.82"},
                             {-0.0006, "-0.001"}, {1e7, "10000000"}}) {
    EXPECT_EQ(fmt_number(v), expected) << v;
  }
}

TEST(Appearance, FrameOpacityAndHighlightBlend) {
  auto square = draw("<< /Subtype /Square /Rect [0 0 10 10] /C [1 0 0] /CA 0.5 >>");
  ASSERT_TRUE(square);
  EXPECT_EQ(square->content.substr(0, 8), "/GS0 gs\n");
  EXPECT_NE(square->form.find("/Resources <</ExtGState <</GS0 <</Type /ExtGState/CA 0.5/ca 0.5>>>>>>"),
            std::string::npos)
      << square->form;
  auto opaque = draw("<< /Subtype /Square /Rect [0 0 10 10] /C [1 0 0] /CA 1 >>");
  ASSERT_TRUE(opaque);
  EXPECT_NE(opaque->form.find("/Resources <<>>"), std::string::npos) << opaque->form;
  EXPECT_EQ(opaque->content.find("/GS0"), std::string::npos);

  auto highlight = draw("<< /Subtype /Highlight /Rect [0 0 20 20] /C [1 1 0] /QuadPoints [0 10 20 10 0 0 20 0] >>");
  ASSERT_TRUE(highlight);
  EXPECT_EQ(highlight->content, "/GS0 gs\n1 1 0 rg\n0 10 m 20 10 l 20 0 l 0 0 l h f\n");
  EXPECT_EQ(highlight->form,
            "<</Type /XObject/Subtype /Form/FormType 1/BBox [0 0 20 20]/Resources <</ExtGState <</GS0 <<"
            "/Type /ExtGState/BM /Multiply/CA 1/ca 1>>>>>>/Filter /FlateDecode>>");
  EXPECT_FALSE(draw("<< /Subtype /Highlight /Rect [0 0 20 20] /QuadPoints [0 10 20 10 0 0 20 0] >>"));
}

TEST(Appearance, Preconditions) {
  EXPECT_FALSE(draw("<< /Subtype /Square /Rect [0 0 10 10] /Measure << >> >>"));
  EXPECT_TRUE(draw("<< /Subtype /Square /Rect [0 0 10 10] /Measure << >> /BFMeasureValue (1) >>"));
  EXPECT_FALSE(draw("<< /Subtype (Square) /Rect [0 0 10 10] >>"));
  EXPECT_FALSE(draw("<< /Subtype /Square /Rect [0 0 10] >>"));
  EXPECT_FALSE(draw("<< /Subtype /Circle /Rect [0 0 10 10] /BE << /S /C >> >>"));
  EXPECT_FALSE(draw("<< /Subtype /Square /Rect [0 0 10 10] /C [1 0] >>"));
  EXPECT_FALSE(draw("<< /Subtype /Widget /Rect [0 0 10 10] >>"));
  auto flipped = annot_build_appearance(dict("<< /Subtype /Square /Rect [100 200 50 20] >>"));
  ASSERT_TRUE(flipped);
  EXPECT_EQ(text(*flipped->dict.get("BBox")), "[50 20 100 200]");
}

TEST(Appearance, ColoursWidthsDashesAndRotationKeys) {
  EXPECT_EQ(read_color(dict("<< /C [0.5] >>"), "C").colour(), (Rgb{0.5, 0.5, 0.5}));
  EXPECT_EQ(read_color(dict("<< /C [0 1 0 0] >>"), "C").colour(), (Rgb{1, 0, 1}));
  EXPECT_EQ(read_color(dict("<< /C [] >>"), "C").kind, ColorEntry::Kind::Absent);
  EXPECT_TRUE(read_color(dict("<< /C 5 0 R >>"), "C").is_invalid());
  EXPECT_TRUE(read_color(dict("<< /C [1 0 0 0 0] >>"), "C").is_invalid());

  EXPECT_EQ(appearance_border_width(dict("<< /BS << /W 0 >> >>")), 0);
  EXPECT_EQ(appearance_border_width(dict("<< /BS << /W -3 >> >>")), 0);
  EXPECT_EQ(appearance_border_width(dict("<< /Border [0 0 2.5] >>")), 2.5);
  EXPECT_EQ(appearance_border_width(dict("<< >>")), 1);

  EXPECT_EQ(dash_operator(dict("<< /BS << /S /D >> >>")), "[3] 0 d\n");
  EXPECT_EQ(dash_operator(dict("<< /BS << /S /D /D [2 -1] >> >>")), "[3] 0 d\n");
  EXPECT_EQ(dash_operator(dict("<< /BS << /S /D /D [4 2] >> >>")), "[4 2] 0 d\n");
  EXPECT_EQ(dash_operator(dict("<< /BS << /S /S >> >>")), "");

  for (auto [v, expected] : {std::pair{"-90", 270}, {"450", 90}, {"45.5", 0}, {"135", 90}}) {
    EXPECT_EQ(stamp_rotation(dict(std::string("<< /BFStampRotate ") + v + " >>")), expected) << v;
  }
  EXPECT_EQ(free_text_rotation(dict("<< /BFTextRotate 100 >>")), (std::pair{90, 1}));
  EXPECT_EQ(free_text_rotation(dict("<< /BFTextRotate -90 >>")), (std::pair{270, 3}));

  auto da = parse_default_appearance(dict("<< /DA (/Helv 0 Tf 1 0 0 rg) >>"));
  EXPECT_EQ((std::array{da.red, da.green, da.blue, da.font_size}), (std::array{1.0, 0.0, 0.0, 12.0}));
  da = parse_default_appearance(dict("<< /DA (0.5 g /Helv 500 Tf) >>"));
  EXPECT_EQ((std::array{da.red, da.font_size}), (std::array{0.5, 400.0}));
  da = parse_default_appearance(dict("<< /DA (2 0 0 rg) >>"));
  EXPECT_EQ(da.red, 1.0);
}

TEST(Appearance, UnderlineStrikeOutSquigglyCaretRedactInk) {
  const char* quad = "/QuadPoints [0 10 100 10 0 0 100 0]";
  auto underline = draw(std::string("<< /Subtype /Underline /Rect [0 0 100 10] /C [0 0 1] ") + quad + " >>");
  ASSERT_TRUE(underline);
  EXPECT_EQ(underline->content, "0 0 1 RG\n0.7 w\n0 0.8 m 100 0.8 l S\n");
  auto strike = draw(std::string("<< /Subtype /StrikeOut /Rect [0 0 100 10] /C [0 0 1] ") + quad + " >>");
  ASSERT_TRUE(strike);
  EXPECT_EQ(strike->content, "0 0 1 RG\n0.7 w\n0 4.2 m 100 4.2 l S\n");

  auto squiggly = draw(std::string("<< /Subtype /Squiggly /Rect [0 0 100 10] /C [0 0 1] ") + quad + " >>");
  ASSERT_TRUE(squiggly);
  std::string expected = "0 0 1 RG\n0.5 w 1 j\n";
  for (int k = 0; k <= 40; ++k) {
    expected += fmt_number(2.5 * k) + (k % 2 == 0 ? " 1.5 " : " 0 ") + (k == 0 ? "m\n" : "l\n");
  }
  expected += "S\n";
  EXPECT_EQ(squiggly->content, expected);
  auto flat = draw("<< /Subtype /Squiggly /Rect [0 0 10 10] /C [0] /QuadPoints [0 10 0 10 0 0 0 0] >>");
  ASSERT_TRUE(flat);
  EXPECT_NE(flat->content.find(" m\n0 0 l\nS\n"), std::string::npos) << flat->content;

  auto caret = draw("<< /Subtype /Caret /Rect [0 0 20 10] >>");
  ASSERT_TRUE(caret);
  EXPECT_EQ(caret->content, "0 0.47 0.84 rg\n0 0 m 8 2 10 7.5 10 10 c 10 7.5 12 2 20 0 c h f\n");

  auto redact = draw(std::string("<< /Subtype /Redact /Rect [0 0 100 10] ") + quad + " >>");
  ASSERT_TRUE(redact);
  EXPECT_EQ(redact->content, "0.89 0.13 0.13 RG\n1 w\n0 10 m 100 10 l 100 0 l 0 0 l h S\n");
  EXPECT_FALSE(draw("<< /Subtype /Redact /Rect [0 0 100 10] >>"));
  EXPECT_FALSE(draw("<< /Subtype /Highlight /Rect [0 0 1 1] /C [1] /QuadPoints [0 0 0 0 0 0 0] >>"));

  auto ink = draw("<< /Subtype /Ink /Rect [0 0 100 100] /C [0] /InkList [[5 5] [] [0 0 10 10 20 0]] >>");
  ASSERT_TRUE(ink);
  EXPECT_EQ(ink->content,
            "0 0 0 RG\n1 w 1 J 1 j\n5 5 m\n5.01 5 l\nS\n0 0 m\n1.667 1.667 6.667 10 10 10 c\n13.333 10 18.333 "
            "1.667 20 0 c\nS\n");
  EXPECT_FALSE(draw("<< /Subtype /Ink /Rect [0 0 100 100] /C [0] /InkList [5] >>"));
  EXPECT_FALSE(draw("<< /Subtype /Ink /Rect [0 0 100 100] /C [0] /InkList [[1 2 /x]] >>"));
}

TEST(Appearance, ShapesLinesAndClouds) {
  auto square = draw("<< /Subtype /Square /Rect [0 0 100 50] /C [1 0 0] /IC [0 0 1] /BS << /W 2 >> >>");
  ASSERT_TRUE(square);
  EXPECT_EQ(square->content, "0 0 1 rg\n1 0 0 RG\n2 w\n1 1 98 48 re\nB\n");
  auto thin = draw("<< /Subtype /Square /Rect [0 0 100 50] /C [1 0 0] /BS << /W 0 >> >>");
  ASSERT_TRUE(thin);
  EXPECT_EQ(thin->content, "1 0 0 RG\n0 w\n0 0 100 50 re\nn\n");
  auto dashed = draw("<< /Subtype /Square /Rect [0 0 100 50] /C [1 0 0] /BS << /W 1 /S /D /D [4 2] >> >>");
  ASSERT_TRUE(dashed);
  EXPECT_EQ(dashed->content, "1 0 0 RG\n1 w\n[4 2] 0 d\n0.5 0.5 99 49 re\nS\n");
  auto empty = draw("<< /Subtype /Circle /Rect [0 0 100 50] >>");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->content, "");

  auto line = draw("<< /Subtype /Line /Rect [0 0 200 50] /C [0 0 1] /L [10 10 190 10] >>");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->content, "0 0 1 RG\n0 0 1 rg\n1 w 1 J 1 j\n10 10 m 190 10 l S\n[] 0 d\n");
  EXPECT_FALSE(draw("<< /Subtype /Line /Rect [0 0 200 50] /C [0] /L [10 10 190 10] /LE [/OpenArrow] >>"));
  EXPECT_FALSE(draw("<< /Subtype /Line /Rect [0 0 200 50] /C [0] /L [10 10 190 10] /LE [/None /Foo] >>"));
  auto measured = draw("<< /Subtype /Line /Rect [0 0 200 50] /C [0] /L [10 10 190 10] /BFMeasureValue (5 cm) >>");
  ASSERT_TRUE(measured);
  EXPECT_NE(measured->content.find("BT /Helv 10 Tf "), std::string::npos);
  EXPECT_NE(measured->content.find(" 38 Td (5 cm) Tj ET\n"), std::string::npos) << measured->content;
  const std::string long_label(300, 'x');
  auto unlabelled = draw("<< /Subtype /Line /Rect [0 0 200 50] /C [0] /L [10 10 190 10] /BFMeasureValue (" +
                         long_label + ") >>");
  ASSERT_TRUE(unlabelled);
  EXPECT_EQ(unlabelled->content.find("BT"), std::string::npos);

  auto polyline = draw("<< /Subtype /PolyLine /Rect [0 0 20 20] /Vertices [0 0 10 10 20 0] >>");
  ASSERT_TRUE(polyline);
  EXPECT_EQ(polyline->content, "0 0 m\n10 10 l\n20 0 l\nn\n");
  EXPECT_FALSE(draw("<< /Subtype /Polygon /Rect [0 0 20 20] /Vertices [0 0 10 10 20] >>"));

  auto ccw = draw("<< /Subtype /Polygon /Rect [0 0 100 100] /C [0] /BE << /S /C >> /Vertices [0 0 100 0 100 100 0 100] >>");
  auto cw = draw("<< /Subtype /Polygon /Rect [0 0 100 100] /C [0] /BE << /S /C >> /Vertices [0 0 0 100 100 100 100 0] >>");
  ASSERT_TRUE(ccw && cw);
  auto count = [](const std::string& s) {
    std::size_t n = 0;
    for (std::size_t p = s.find(" c\n"); p != std::string::npos; p = s.find(" c\n", p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(ccw->content), 28u);
  EXPECT_EQ(count(cw->content), 28u);
  // The first scallop of the bottom edge bulges below it in both listings.
  EXPECT_NE(ccw->content.find("0 0 m\n0 -9.524 14.286 -9.524 14.286 0 c\n"), std::string::npos) << ccw->content;
  EXPECT_NE(cw->content.find("100 -9.524 85.714 -9.524 85.714 0 c\n"), std::string::npos) << cw->content;
}

TEST(Appearance, LineEndings) {
  std::string out;
  EXPECT_TRUE(draw_line_ending(out, "OpenArrow", {100, 100}, {200, 100}, 1));
  EXPECT_EQ(out, "107.794 104.5 m 100 100 l 107.794 95.5 l S\n");
  out.clear();
  EXPECT_TRUE(draw_line_ending(out, "OpenArrow", {100, 100}, {200, 100}, -3));
  EXPECT_EQ(out, "105.196 103 m 100 100 l 105.196 97 l S\n");
  out.clear();
  EXPECT_TRUE(draw_line_ending(out, "None", {0, 0}, {1, 1}, 1));
  EXPECT_TRUE(draw_line_ending(out, "Square", {0, 0}, {0, 0}, 1));
  EXPECT_FALSE(draw_line_ending(out, "Foo", {0, 0}, {1, 1}, 1));
  EXPECT_EQ(out, "");
}

TEST(Appearance, IconsAndStamps) {
  auto note = annot_build_appearance(dict("<< /Subtype /Text /Rect [100 100 300 300] >>"));
  ASSERT_TRUE(note);
  EXPECT_EQ(text(*note->dict.get("BBox")), "[0 0 20 20]");
  EXPECT_EQ(content(*note).substr(0, 12), "1 0.82 0 rg\n");

  auto outline = draw("<< /Subtype /Stamp /Rect [10 10 110 60] /BFOutline [[0 0 1 0 1 1]] >>");
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->content, "0 0 0 rg\n10 10 m\n110 10 l\n110 60 l\nh\nf\n");

  auto picture = draw("<< /Subtype /Stamp /Rect [0 0 200 100] /BFPicture 9 0 R /BFPictureSize [400 200] >>");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->content, "q 0.5 0 0 0.5 0 0 cm /Pic Do Q\n");
  auto image = annot_build_appearance(dict(
      "<< /Subtype /Stamp /Rect [0 0 200 100] /BFPicture 9 0 R /BFPictureImage true /BFPictureRotate 90 >>"));
  ASSERT_TRUE(image);
  EXPECT_EQ(content(*image), "q 200 0 0 100 0 0 cm /Pic Do Q\n");
  EXPECT_EQ(text(*image->dict.get("Matrix")), "[0 1 -1 0 0 0]");

  auto check = draw("<< /Subtype /Stamp /Rect [0 0 100 50] /Name /BFCheck >>");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->content, "0 0 0 RG\n6 w 1 J 1 j\n15 25 m 40 10 l 88 42.5 l S\n");
  auto turned = annot_build_appearance(dict("<< /Subtype /Stamp /Rect [0 0 50 200] /Name /BFLine /BFStampRotate 90 >>"));
  ASSERT_TRUE(turned);
  EXPECT_EQ(text(*turned->dict.get("BBox")), "[0 0 200 50]");
  EXPECT_EQ(text(*turned->dict.get("Matrix")), "[0 1 -1 0 50 0]");

  EXPECT_FALSE(draw("<< /Subtype /Stamp /Rect [0 0 100 50] /Name /Draft >>"));
  auto draft = draw("<< /Subtype /Stamp /Rect [0 0 100 50] /Name /Draft /BFStamp true >>");
  ASSERT_TRUE(draft);
  EXPECT_NE(draft->content.find("0.1 0.3 0.7 RG\n"), std::string::npos);
  auto sign = draw("<< /Subtype /Stamp /Rect [0 0 200 50] /Name /BFSignHere /BFStamp true >>");
  ASSERT_TRUE(sign);
  EXPECT_EQ(sign->content.substr(0, 91),
            "0.85 0.35 0.05 rg\n0.85 0.35 0.05 RG\n3 w 1 j\n2 25 m 22.5 48 l 198 48 l 198 2 l 22.5 2 l h B\n");
  EXPECT_NE(sign->content.find("BT\n1 1 1 rg\n/HelvB "), std::string::npos);
  EXPECT_NE(sign->form.find("/Font <</HelvB <</Type /Font/Subtype /Type1/BaseFont /Helvetica-Bold/Encoding /WinAnsiEncoding>>/Helv <<"),
            std::string::npos);
}

TEST(Appearance, FreeText) {
  auto box = draw("<< /Subtype /FreeText /Rect [0 0 200 100] /DA (0 0 1 rg /Helv 14 Tf) /Contents (Hello) >>");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->content, "0 0 200 100 re W n\nBT\n/Helv 14 Tf\n0 0 1 rg\n1 0 0 1 2 85.4 Tm (Hello) Tj\nET\n");
  auto bordered = draw("<< /Subtype /FreeText /Rect [0 0 100 40] /Border [0 0 1] /Contents () >>");
  ASSERT_TRUE(bordered);
  EXPECT_EQ(bordered->content, "0 0 0 RG\n1 w\n0.5 0.5 99 39 re S\n[] 0 d\n0 0 100 40 re W n\nBT\n/Helv 12 Tf\n0 0 0 rg\n1 0 0 1 3 26.2 Tm () Tj\nET\n");
  auto callout = draw("<< /Subtype /FreeText /Rect [10 10 200 100] /CL [10 10 50 50 50 80] /RD [40 60 0 0] >>");
  ASSERT_TRUE(callout);
  EXPECT_EQ(callout->content.substr(0, 58), "0 0 0 RG\n1 1 1 rg\n0.5 w 1 J 1 j\n10 10 m\n50 50 l\n50 80 l\nS\n");
  EXPECT_FALSE(draw("<< /Subtype /FreeText /Rect [10 10 200 100] /CL [10 10 50 50 50 80] >>"));
  auto turned = annot_build_appearance(dict("<< /Subtype /FreeText /Rect [0 0 40 100] /BFTextRotate 270 >>"));
  ASSERT_TRUE(turned);
  EXPECT_EQ(text(*turned->dict.get("BBox")), "[0 0 100 40]");
  EXPECT_EQ(text(*turned->dict.get("Matrix")), "[0 -1 1 0 0 100]");
  auto short_box = draw("<< /Subtype /FreeText /Rect [0 0 50 20] /Contents (aaaa bbbb cccc) >>");
  ASSERT_TRUE(short_box);
  EXPECT_NE(short_box->content.find(" 7.2 Tm (aaaa) Tj\n"), std::string::npos) << short_box->content;
  EXPECT_NE(short_box->content.find(" -7.2 Tm (bbbb) Tj\n"), std::string::npos);
  EXPECT_EQ(short_box->content.find("cccc"), std::string::npos);
}

TEST(Appearance, HostileSizesGetNoAppearance) {
  std::string vertices;
  vertices.reserve(20000000);
  for (int i = 0; i < 1000000; ++i) {
    vertices += std::to_string(i % 2 == 0 ? i : -i);
    vertices += i % 3 == 0 ? " 5000000 " : " -5000000 ";
  }
  auto d = dict("<< /Subtype /Polygon /Rect [0 0 10 10] /C [0] /BE << /S /C >> /Vertices [" + vertices + "] >>");
  EXPECT_FALSE(annot_build_appearance(d));
}

}  // namespace
}  // namespace quill::annot
