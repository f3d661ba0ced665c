#include "fonts/glyph_outline.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fonts/builtin_faces.hpp"
#include "fonts/font_coverage.hpp"
#include "fonts/script_faces.hpp"
#include "fonts/typed_signature.hpp"
#include "sfnt_edit.hpp"
#include "test_truetype.hpp"

using namespace quill;
using namespace quill::fonts::test_support;
using fonts::OutlineError;

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

ByteVec read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return ByteVec(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(OutlinePen, PointsContoursAndBudget) {
  fonts::OutlinePen pen(100);
  pen.scale = 0.5;
  pen.shear = 0.25;
  pen.dx = 10;
  pen.move_to(0, 0);
  pen.line_to(4, 0);
  pen.line_to(4, 8);
  pen.move_to(0, 0);  // finishes the triangle; this contour gets 2 points only
  pen.line_to(2, 2);
  pen.close();
  ASSERT_EQ(pen.contours().size(), 1u);
  EXPECT_EQ(pen.contours()[0],
            (fonts::Contour{{10, 0}, {12, 0}, {13, 4}}));  // x*s + k*(y*s) + dx, y*s

  fonts::OutlinePen curves(100);
  curves.quad_to(0, 10, 10, 10);  // from (dx, 0) = (0, 0)
  curves.curve_to(10, 0, 20, 0, 20, 10);
  curves.close();
  ASSERT_EQ(curves.contours().size(), 1u);
  const auto& c = curves.contours()[0];
  ASSERT_EQ(c.size(), 16u);
  EXPECT_EQ(c[0], (fonts::OutlinePoint{0.15625, 2.34375}));  // t = 1/8
  EXPECT_EQ(c[7], (fonts::OutlinePoint{10, 10}));
  EXPECT_EQ(c[15], (fonts::OutlinePoint{20, 10}));

  fonts::OutlinePen small(10);
  small.move_to(0, 0);
  small.curve_to(1, 1, 2, 2, 3, 3);
  EXPECT_FALSE(small.overflow());
  small.quad_to(4, 4, 5, 5);
  EXPECT_TRUE(small.overflow());
}

// A font whose glyph 1 is one contour of `points` on-curve points.
ByteVec many_point_font(std::size_t points, std::uint16_t units_per_em = 1000) {
  TestTrueType base;
  base.units_per_em = units_per_em;
  base.glyphs = {{false, 500}, {true, 600}, {false, 300}};
  base.unicode_cmap = {{'a', 1}, {' ', 2}};
  SfntTables t = SfntTables::read(build_truetype(base));
  ByteVec glyf;
  be16(glyf, 1);
  for (int v : {0, 0, 1000, 1000}) be16(glyf, static_cast<std::uint32_t>(v));
  be16(glyf, static_cast<std::uint32_t>(points - 1));
  be16(glyf, 0);
  for (std::size_t i = 0; i < points; ++i) glyf.push_back(0x01);
  for (std::size_t i = 0; i < points; ++i) be16(glyf, i % 2 == 0 ? 1 : static_cast<std::uint16_t>(-1));
  for (std::size_t i = 0; i < points; ++i) be16(glyf, i % 3 == 0 ? 2 : static_cast<std::uint16_t>(-1));
  const auto end = static_cast<std::uint32_t>(glyf.size());
  ByteVec loca;
  for (std::uint32_t o : {0u, 0u, end, end}) be32(loca, o);
  t.tables["glyf"] = glyf;
  t.tables["loca"] = loca;
  write16(t.tables["head"], 50, 1);  // long loca offsets
  write16(t.tables["maxp"], 6, static_cast<std::uint32_t>(points));
  return t.write();
}

TEST(GlyphOutline, SpacesBudgetsAndRefusals) {
  const ByteVec font = many_point_font(100);
  auto space = fonts::outline_glyph(font, 2, 0.3);
  ASSERT_TRUE(space);
  EXPECT_TRUE(space->contours.empty());
  EXPECT_EQ(space->advance, 0.3);
  EXPECT_EQ(space->x_min, 0);
  EXPECT_EQ(space->y_min, 0);
  EXPECT_EQ(space->x_max, 0.3);
  EXPECT_EQ(space->y_max, 0);

  auto glyph = fonts::outline_glyph(font, 1, 0.6);
  ASSERT_TRUE(glyph);
  ASSERT_EQ(glyph->contours.size(), 1u);
  EXPECT_EQ(glyph->contours[0].size(), 100u);

  EXPECT_EQ(fonts::outline_glyph(many_point_font(4096), 1, 0.6).has_value(), true);
  EXPECT_EQ(fonts::outline_glyph(many_point_font(4097), 1, 0.6).error(), OutlineError::TooComplex);
  EXPECT_EQ(fonts::outline_glyph(font, 9, 0.6).error(), OutlineError::Unusable);
  EXPECT_EQ(fonts::outline_glyph(ByteVec(40, 0), 1, 0.6).error(), OutlineError::Unusable);

  EXPECT_TRUE(fonts::outline_char(font, U'a'));
  EXPECT_EQ(fonts::outline_char(font, U'b').error(), OutlineError::Unusable);
  EXPECT_EQ(fonts::outline_char(ByteVec(11, 0), U'a').error(), OutlineError::Unusable);
  // 600 units in a 250-unit em is 2.4 ems.
  EXPECT_EQ(fonts::outline_char(many_point_font(100, 250), U'a').error(), OutlineError::Unusable);
  EXPECT_TRUE(fonts::outline_char(many_point_font(100, 300), U'a'));  // exactly 2 ems
}

TEST(GlyphOutline, DejaVuCharacters) {
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  const ByteVec dejavu = read_file(kDejaVu);
  auto a = fonts::outline_char(dejavu, U'A');
  ASSERT_TRUE(a);
  // DejaVu Sans 'A': 1401 units wide, cap height 1493, in a 2048-unit em.
  EXPECT_NEAR(a->advance, 1401.0 / 2048, 1e-12);
  EXPECT_NEAR(a->y_min, 0, 0.01);
  EXPECT_NEAR(a->y_max, 1493.0 / 2048, 0.01);
  EXPECT_GT(a->x_min, -0.01);
  EXPECT_LT(a->x_max, a->advance + 0.01);
  auto g = fonts::outline_char(dejavu, U'g');
  ASSERT_TRUE(g);
  EXPECT_LT(g->y_min, -0.15);  // the descender
  for (const auto& contour : g->contours) EXPECT_GE(contour.size(), 3u);
  // A combining mark has no advance.
  EXPECT_EQ(fonts::outline_char(dejavu, U'\u0301').error(), OutlineError::Unusable);
}

TEST(GlyphOutline, ScriptGlyphs) {
  EXPECT_EQ(fonts::outline_script_glyph(fonts::FallbackScript::Hebrew, 1).error(), OutlineError::NoFace);
  auto shaped = fonts::shape_with_script_face("\u0628\u064E", true, fonts::FallbackScript::Arabic);  // بَ
  if (!shaped) GTEST_SKIP() << "this build lacks the Arabic face";
  bool zero_advance_mark = false;
  for (const auto& cluster : *shaped) {
    for (const auto& glyph : cluster.glyphs) {
      auto outline = fonts::outline_script_glyph(fonts::FallbackScript::Arabic, glyph.glyph_id);
      ASSERT_TRUE(outline);
      EXPECT_FALSE(outline->contours.empty());
      if (outline->advance == 0) zero_advance_mark = true;
    }
  }
  EXPECT_TRUE(zero_advance_mark);
  EXPECT_EQ(fonts::outline_script_glyph(fonts::FallbackScript::Arabic, 65535).error(), OutlineError::Unusable);
}

TEST(TypedSignature, Outlines) {
  const auto* dancing = fonts::dancing_script_face();
  const auto* inter = fonts::inter_regular_face();
  if (!dancing || !inter) GTEST_SKIP() << "this build lacks Dancing Script or Inter";
  auto empty = fonts::prepare_font_face("");
  EXPECT_TRUE(empty.contours.empty());
  EXPECT_EQ(empty.advance, 0);
  EXPECT_GT(empty.ascent, 0.5);
  EXPECT_LT(empty.descent, 0);

  auto name = fonts::prepare_font_face("Ada Lovelace");
  EXPECT_GT(name.contours.size(), 10u);
  EXPECT_GT(name.advance, 3.0);
  EXPECT_EQ(name.ascent, empty.ascent);

  EXPECT_FALSE(fonts::prepare_font_face(std::string(256, 'a')).contours.empty());
  auto over = fonts::prepare_font_face(std::string(257, 'a'));
  EXPECT_TRUE(over.contours.empty());
  EXPECT_EQ(over.advance, 0);
  EXPECT_EQ(over.ascent, 0);
  EXPECT_EQ(over.descent, 0);

  // A character in neither face adds nothing.
  EXPECT_EQ(fonts::prepare_font_face("a\u4E00").advance, fonts::prepare_font_face("a").advance);
  // One Dancing Script lacks and Inter has comes from Inter, slanted and
  // scaled to the handwriting capitals.
  const char* fallback = nullptr;
  for (const char* c : {"\u0416", "\u03A9", "\u2192", "\u2116"}) {
    if (!fonts::font_file_covers_text(dancing->bytes, c) && fonts::font_file_covers_text(inter->bytes, c)) {
      fallback = c;
      break;
    }
  }
  ASSERT_NE(fallback, nullptr);
  const auto sig = fonts::prepare_font_face(fallback);
  const std::string text(fallback);
  char32_t c = 0;
  {
    const auto b = static_cast<unsigned char>(text[0]);
    c = b >= 0xE0 ? ((b & 0x0F) << 12) | ((text[1] & 0x3F) << 6) | (text[2] & 0x3F) : ((b & 0x1F) << 6) | (text[1] & 0x3F);
  }
  auto upright = fonts::outline_char(inter->bytes, c);
  ASSERT_TRUE(upright);
  const double m = sig.advance / upright->advance;
  EXPECT_GE(m, 0.5);
  EXPECT_LE(m, 2.0);
  ASSERT_EQ(sig.contours.size(), upright->contours.size());
  for (std::size_t k = 0; k < sig.contours.size(); ++k) {
    ASSERT_EQ(sig.contours[k].size(), upright->contours[k].size());
    for (std::size_t i = 0; i < sig.contours[k].size(); ++i) {
      const auto& p = upright->contours[k][i];
      EXPECT_NEAR(sig.contours[k][i].x, p.x * m + 0.21 * p.y * m, 1e-9);
      EXPECT_NEAR(sig.contours[k][i].y, p.y * m, 1e-9);
    }
  }
}

TEST(TypedSignature, InterWidths) {
  if (!fonts::inter_regular_face()) GTEST_SKIP() << "this build lacks Inter";
  EXPECT_EQ(fonts::inter_text_width("", 12), 0);
  const double h = fonts::inter_text_width("H", 10);
  EXPECT_GT(h, 5);
  EXPECT_LT(h, 10);
  EXPECT_DOUBLE_EQ(fonts::inter_text_width("HH", 10), 2 * h);
  EXPECT_EQ(fonts::inter_text_width("\u4E00", 10), 0);
}

}  // namespace
