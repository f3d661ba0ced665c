#include "render/glyph_capture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "render/text_debug.hpp"

using namespace quill;
using render::GlyphDrawing;
using render::GlyphPainting;
using render::TextCapture;

namespace {

constexpr double page_height = 792;

// A glyph of a 12-point font whose advance is `width` thousandths, drawn at
// (x, y) in PDF user space of an upright Letter page.
GlyphDrawing glyph(std::string text, double x, double y, double width = 500, double size = 12) {
  GlyphDrawing g;
  g.unicode = std::move(text);
  g.declared_width = width;
  g.transform = {1, 0, 0, -1, 0, page_height};
  g.glyph_transform = {size / 1000, 0, 0, size / 1000, x, y};
  return g;
}

// The same, turned by `degrees` counter-clockwise in user space.
GlyphDrawing turned(std::string text, double x, double y, double degrees, double width = 500) {
  GlyphDrawing g = glyph(std::move(text), x, y, width);
  const double r = degrees * 3.14159265358979323846 / 180;
  const double s = 12.0 / 1000;
  g.glyph_transform = {s * std::cos(r), s * std::sin(r), -s * std::sin(r), s * std::cos(r), x, y};
  return g;
}

std::vector<std::string> texts(const std::vector<render::TextGlyph>& glyphs) {
  std::vector<std::string> out;
  for (const auto& g : glyphs) out.push_back(g.text);
  return out;
}

TEST(GlyphCapture, HelloInTwelvePointTextHasAdvanceWideBoxesAroundTheBaseline) {
  TextCapture capture;
  const double widths[] = {722, 556, 222, 222, 556};  // Helvetica
  double x = 72;
  const std::string word = "Hello";
  for (std::size_t i = 0; i < word.size(); ++i) {
    capture.draw_glyph(glyph(word.substr(i, 1), x, 700, widths[i]), GlyphPainting::Fill);
    x += widths[i] * 12 / 1000;
  }
  const auto& glyphs = capture.glyphs();
  ASSERT_EQ(glyphs.size(), 5u);
  double left = 72;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const auto& g = glyphs[i];
    EXPECT_EQ(g.direction, (std::array<double, 2>{1, 0}));
    EXPECT_EQ(g.direction_f32, (std::array<float, 2>{1, 0}));
    EXPECT_EQ(g.quadrant, 0u);
    // Baseline at 792 - 700 = 92: 9.6 points above it, 2.4 below.
    EXPECT_NEAR(g.bounds[1], 92 - 9.6, 1e-4);
    EXPECT_NEAR(g.bounds[3], 92 + 2.4, 1e-4);
    EXPECT_NEAR(g.bounds[0], left, 1e-4);
    EXPECT_NEAR(g.bounds[2] - g.bounds[0], widths[i] * 12 / 1000, 1e-4);
    // Corner 1 at the start on the descent side, corner 3 at the end on the ascent side.
    EXPECT_NEAR(g.quad[0][0], left, 1e-4);
    EXPECT_NEAR(g.quad[0][1], 94.4, 1e-4);
    EXPECT_NEAR(g.quad[2][1], 82.4, 1e-4);
    left += widths[i] * 12 / 1000;
  }
  EXPECT_EQ(texts(glyphs), (std::vector<std::string>{"H", "e", "l", "l", "o"}));
}

TEST(GlyphCapture, RenderModesAndTheImageExclusion) {
  struct Case {
    GlyphPainting painting;
    bool exclude_images;
    std::size_t expected;
  };
  const Case cases[] = {
      {GlyphPainting::Fill, false, 1},      {GlyphPainting::Stroke, false, 1},
      {GlyphPainting::Invisible, false, 1}, {GlyphPainting::Invisible, true, 0},
      {GlyphPainting::ClipOnly, false, 1},  {GlyphPainting::ClipOnly, true, 1},
      {GlyphPainting::Fill, true, 1},
  };
  for (const Case& c : cases) {
    render::TextCaptureOptions options;
    options.exclude_images = c.exclude_images;
    TextCapture capture(options);
    capture.draw_glyph(glyph("A", 10, 10), c.painting);
    EXPECT_EQ(capture.glyphs().size(), c.expected) << static_cast<int>(c.painting) << " " << c.exclude_images;
  }
  // Fill and stroke (render mode 2) give the glyph twice; the assembly drops the copy.
  TextCapture twice;
  twice.draw_glyph(glyph("A", 10, 10), GlyphPainting::Fill);
  twice.draw_glyph(glyph("A", 10, 10), GlyphPainting::Stroke);
  EXPECT_EQ(twice.glyphs().size(), 2u);
}

TEST(GlyphCapture, UnmappedAndUnprintableGlyphsAreDroppedOutsideSpans) {
  TextCapture capture;
  GlyphDrawing unmapped = glyph("", 10, 10);
  unmapped.unicode.reset();
  capture.draw_glyph(unmapped, GlyphPainting::Fill);
  capture.draw_glyph(glyph("\t", 20, 10), GlyphPainting::Fill);
  capture.draw_glyph(glyph("\xC2\x85", 30, 10), GlyphPainting::Fill);  // U+0085
  capture.draw_glyph(glyph("", 40, 10), GlyphPainting::Fill);
  capture.draw_glyph(glyph(" ", 50, 10), GlyphPainting::Fill);
  capture.draw_glyph(glyph("\xC2\xA0", 60, 10), GlyphPainting::Fill);  // no-break space
  EXPECT_EQ(texts(capture.glyphs()), (std::vector<std::string>{" ", "\xC2\xA0"}));
}

TEST(GlyphCapture, LatinLigatureGlyphsAreTheirLetters) {
  TextCapture capture;
  // U+FB00 to U+FB06; a ligature within longer text and other presentation
  // forms stay as they are.
  const char* const drawn[] = {"\uFB00", "\uFB01", "\uFB02", "\uFB03", "\uFB04", "\uFB05", "\uFB06",
                               "a\uFB01",  "\uFB13",  "\uFB07"};
  double x = 10;
  for (const char* text : drawn) capture.draw_glyph(glyph(text, x += 20, 10), GlyphPainting::Fill);
  EXPECT_EQ(texts(capture.glyphs()), (std::vector<std::string>{"ff", "fi", "fl", "ffi", "ffl", "st", "st",
                                                                "a\uFB01", "\uFB13", "\uFB07"}));
}

TEST(GlyphCapture, ReplacementTextReadsOverAnUnmappedLigature) {
  TextCapture capture;
  capture.begin_marked_content("Span", std::nullopt);
  capture.set_actual_text("fi");
  EXPECT_TRUE(capture.span_open());
  GlyphDrawing ligature = glyph("", 100, 700, 556);
  ligature.unicode.reset();
  capture.draw_glyph(ligature, GlyphPainting::Fill);
  EXPECT_TRUE(capture.glyphs().empty());
  capture.end_marked_content();
  EXPECT_FALSE(capture.span_open());
  ASSERT_EQ(capture.glyphs().size(), 1u);
  const auto& g = capture.glyphs()[0];
  EXPECT_EQ(g.text, "fi");
  EXPECT_NEAR(g.bounds[0], 100, 1e-4);
  EXPECT_NEAR(g.bounds[2], 100 + 556 * 0.012, 1e-4);
  EXPECT_NEAR(g.bounds[1], 92 - 9.6, 1e-4);
  EXPECT_NEAR(g.bounds[3], 92 + 2.4, 1e-4);
  ASSERT_EQ(capture.spans().size(), 1u);
  const auto& span = capture.spans()[0];
  EXPECT_TRUE(span.replaced);
  EXPECT_EQ(span.glyph_index, 0u);
  EXPECT_EQ(span.text, "fi");
  EXPECT_TRUE(span.pieces.empty());  // the ligature's own text is empty

  // UTF-16 replacement text is decoded.
  TextCapture utf16;
  utf16.begin_marked_content("Span", std::nullopt);
  utf16.set_actual_text(std::string("\xFE\xFF\x00\xE9", 4));
  utf16.draw_glyph(glyph("e", 10, 10), GlyphPainting::Fill);
  utf16.end_marked_content();
  ASSERT_EQ(utf16.glyphs().size(), 1u);
  EXPECT_EQ(utf16.glyphs()[0].text, "\xC3\xA9");
}

TEST(GlyphCapture, SpansWithoutPrintableTextOrOnTwoLines) {
  // An empty or control-only replacement makes the glyphs vanish; the span
  // keeps their pieces.
  for (const std::string replacement : {std::string(), std::string("\x01\x02")}) {
    TextCapture capture;
    capture.begin_marked_content("Span", std::nullopt);
    capture.set_actual_text(replacement);
    capture.draw_glyph(glyph("-", 10, 10), GlyphPainting::Fill);
    capture.end_marked_content();
    EXPECT_TRUE(capture.glyphs().empty());
    ASSERT_EQ(capture.spans().size(), 1u);
    EXPECT_FALSE(capture.spans()[0].replaced);
    ASSERT_EQ(capture.spans()[0].pieces.size(), 1u);
    EXPECT_EQ(capture.spans()[0].pieces[0].text, "-");
  }
  // Glyphs spread over two lines are not combined: printable ones stay.
  TextCapture lines;
  lines.begin_marked_content("Span", std::nullopt);
  lines.set_actual_text("AB");
  lines.draw_glyph(glyph("A", 10, 700), GlyphPainting::Fill);
  lines.draw_glyph(glyph("\x01", 16, 700), GlyphPainting::Fill);
  lines.draw_glyph(glyph("B", 10, 670), GlyphPainting::Fill);
  lines.end_marked_content();
  EXPECT_EQ(texts(lines.glyphs()), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(lines.spans().empty());
  // A glyph ten degrees off the first one's direction: the same.
  TextCapture angle;
  angle.begin_marked_content("Span", std::nullopt);
  angle.set_actual_text("xy");
  angle.draw_glyph(glyph("x", 10, 700), GlyphPainting::Fill);
  angle.draw_glyph(turned("y", 16, 700, 10), GlyphPainting::Fill);
  angle.end_marked_content();
  EXPECT_EQ(texts(angle.glyphs()), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(angle.spans().empty());
  // A span that draws nothing leaves nothing behind.
  TextCapture nothing;
  nothing.begin_marked_content("Span", std::nullopt);
  nothing.set_actual_text("ghost");
  nothing.end_marked_content();
  EXPECT_TRUE(nothing.glyphs().empty());
  EXPECT_TRUE(nothing.spans().empty());
}

TEST(GlyphCapture, CombinedGlyphCoversTheSpanInTheFirstGlyphsFrame) {
  std::vector<render::TextGlyph> parts;
  TextCapture capture;
  capture.draw_glyph(glyph("f", 100, 700, 278), GlyphPainting::Fill);
  capture.draw_glyph(glyph("i", 100 + 278 * 0.012, 700, 222, 10), GlyphPainting::Fill);
  auto combined = render::combine_glyphs(capture.glyphs(), "fi");
  ASSERT_TRUE(combined);
  EXPECT_EQ(combined->text, "fi");
  EXPECT_NEAR(combined->bounds[0], 100, 1e-4);
  EXPECT_NEAR(combined->bounds[2], 100 + 278 * 0.012 + 222 * 0.010, 1e-4);
  EXPECT_NEAR(combined->bounds[1], 92 - 9.6, 1e-4);  // the taller glyph's top
  EXPECT_NEAR(combined->bounds[3], 92 + 2.4, 1e-4);
  // Descent side first: corners 1 and 2 at the bottom, as in the glyphs.
  EXPECT_NEAR(combined->quad[0][1], 94.4, 1e-4);
  EXPECT_NEAR(combined->quad[3][1], 82.4, 1e-4);
  EXPECT_FALSE(render::combine_glyphs({}, "x"));
}

TEST(GlyphCapture, TaggedTablesAreLeftOutWithTheirNestedContent) {
  render::TextCaptureOptions options;
  options.exclude_tables = true;
  TextCapture capture(options);
  capture.draw_glyph(glyph("a", 10, 10), GlyphPainting::Fill);
  capture.begin_marked_content("TD", 4);
  capture.draw_glyph(glyph("b", 20, 10), GlyphPainting::Fill);
  capture.begin_marked_content("Span", std::nullopt);
  capture.set_actual_text("nested");
  EXPECT_FALSE(capture.span_open());  // no span inside excluded content
  capture.draw_glyph(glyph("c", 30, 10), GlyphPainting::Fill);
  capture.end_marked_content();
  capture.draw_glyph(glyph("d", 40, 10), GlyphPainting::Fill);
  capture.end_marked_content();
  capture.draw_glyph(glyph("e", 50, 10), GlyphPainting::Fill);
  EXPECT_EQ(texts(capture.glyphs()), (std::vector<std::string>{"a", "e"}));
  EXPECT_FALSE(capture.mixed_span());

  // Tags and identifiers, each with its switch.
  struct Case {
    std::string tag;
    std::optional<std::uint32_t> mcid;
    render::TextCaptureOptions options;
    bool kept;
  };
  render::TextCaptureOptions code;
  code.exclude_code = true;
  render::TextCaptureOptions figures;
  figures.exclude_images = true;
  render::TextCaptureOptions ids;
  ids.excluded_mcids = {7};
  const Case cases[] = {
      {"TD", std::nullopt, {}, true},     {"Table", std::nullopt, options, false},
      {"TR", 1, options, false},          {"Code", std::nullopt, code, false},
      {"Code", std::nullopt, options, true}, {"Figure", std::nullopt, figures, false},
      {"P", 7, ids, false},               {"P", 8, ids, true},
      {"P", std::nullopt, ids, true},     {"td", std::nullopt, options, true},
  };
  for (const Case& c : cases) {
    TextCapture one(c.options);
    one.begin_marked_content(c.tag, c.mcid);
    one.draw_glyph(glyph("x", 10, 10), GlyphPainting::Fill);
    one.end_marked_content();
    EXPECT_EQ(one.glyphs().size(), c.kept ? 1u : 0u) << c.tag;
  }
}

TEST(GlyphCapture, ASpanCutByAnExclusionIsMixedUnlessAllOfItWasExcluded) {
  render::TextCaptureOptions options;
  options.exclude_images = true;
  TextCapture mixed(options);
  mixed.begin_marked_content("Span", std::nullopt);
  mixed.set_actual_text("fig 1");
  mixed.draw_glyph(glyph("f", 10, 10), GlyphPainting::Fill);
  mixed.begin_marked_content("Figure", std::nullopt);
  mixed.draw_glyph(glyph("1", 20, 10), GlyphPainting::Fill);
  mixed.end_marked_content();
  mixed.end_marked_content();
  EXPECT_TRUE(mixed.mixed_span());
  EXPECT_TRUE(mixed.glyphs().empty());

  TextCapture whole(options);
  whole.begin_marked_content("Span", std::nullopt);
  whole.set_actual_text("fig");
  whole.begin_marked_content("Figure", std::nullopt);
  whole.draw_glyph(glyph("f", 10, 10), GlyphPainting::Fill);
  whole.end_marked_content();
  whole.end_marked_content();
  EXPECT_FALSE(whole.mixed_span());
  EXPECT_TRUE(whole.glyphs().empty());
  EXPECT_TRUE(whole.spans().empty());

  // Invisible text inside a span, with the exclusion: mixed as well.
  TextCapture invisible(options);
  invisible.begin_marked_content("Span", std::nullopt);
  invisible.set_actual_text("ab");
  invisible.draw_glyph(glyph("a", 10, 10), GlyphPainting::Fill);
  invisible.draw_glyph(glyph("b", 16, 10), GlyphPainting::Invisible);
  invisible.end_marked_content();
  EXPECT_TRUE(invisible.mixed_span());
}

TEST(GlyphCapture, OpenSpansNestAndCloseAtTheirOwnDepth) {
  TextCapture capture;
  capture.begin_marked_content("Span", std::nullopt);
  capture.set_actual_text("outer");
  capture.begin_marked_content("Span", std::nullopt);
  capture.set_actual_text("inner");  // ignored: the outer one wins
  capture.draw_glyph(glyph("o", 10, 10), GlyphPainting::Fill);
  capture.end_marked_content();
  EXPECT_TRUE(capture.span_open());
  capture.end_marked_content();
  ASSERT_EQ(capture.glyphs().size(), 1u);
  EXPECT_EQ(capture.glyphs()[0].text, "outer");

  // A span without its EMC is closed by the final finish.
  TextCapture open;
  open.begin_marked_content("Span", std::nullopt);
  open.set_actual_text("tail");
  open.draw_glyph(glyph("t", 10, 10), GlyphPainting::Fill);
  open.finish_actual_text();
  ASSERT_EQ(open.glyphs().size(), 1u);
  EXPECT_EQ(open.glyphs()[0].text, "tail");

  // An EMC without a BMC leaves the depth at 0.
  TextCapture stray;
  stray.end_marked_content();
  EXPECT_EQ(stray.depth(), 0u);
  stray.begin_marked_content("P", std::nullopt);
  EXPECT_EQ(stray.depth(), 1u);
}

TEST(GlyphCapture, WidthsBoxLimitsAndWritingModes) {
  // A glyph with a 20000-point box is dropped; one of zero size is kept.
  TextCapture capture;
  capture.draw_glyph(glyph("H", 10, 10, 500, 20000), GlyphPainting::Fill);
  capture.draw_glyph(glyph("Z", 10, 10, 500, 0), GlyphPainting::Fill);
  ASSERT_EQ(capture.glyphs().size(), 1u);
  const auto& zero = capture.glyphs()[0];
  EXPECT_EQ(zero.bounds, (render::Rect{10, 782, 10, 782}));
  EXPECT_EQ(zero.direction, (std::array<double, 2>{1, 0}));

  const auto width_of = [](const GlyphDrawing& g) {
    TextCapture one;
    one.draw_glyph(g, GlyphPainting::Fill);
    return one.glyphs().empty() ? -1.0 : (one.glyphs()[0].bounds[2] - one.glyphs()[0].bounds[0]) / 0.012;
  };
  GlyphDrawing t3 = glyph("a", 0, 0);
  t3.type3 = true;
  t3.code = 97;
  t3.type3_width = 800;
  EXPECT_NEAR(width_of(t3), 800, 1e-2);
  t3.code = 300;
  EXPECT_NEAR(width_of(t3), 600, 1e-2);
  t3.code = 97;
  t3.type3_width = 0;
  EXPECT_NEAR(width_of(t3), 600, 1e-2);
  GlyphDrawing zero_width = glyph("a", 0, 0, 0);
  zero_width.outline_width = 320;
  EXPECT_NEAR(width_of(zero_width), 500, 1e-2);
  zero_width.outline_width = 640;
  EXPECT_NEAR(width_of(zero_width), 640, 1e-2);

  // Vertical writing runs down the page: direction is minus the y axis.
  GlyphDrawing vertical = glyph("\xE7\xB8\xA6", 100, 700, 1000);
  vertical.vertical = true;
  TextCapture v;
  v.draw_glyph(vertical, GlyphPainting::Fill);
  ASSERT_EQ(v.glyphs().size(), 1u);
  EXPECT_EQ(v.glyphs()[0].direction, (std::array<double, 2>{0, 1}));
  EXPECT_EQ(v.glyphs()[0].quadrant, 1u);
  EXPECT_NEAR(v.glyphs()[0].quad[0][1], 92 - 9.6, 1e-4);  // corner 1 at the top
  EXPECT_NEAR(v.glyphs()[0].quad[1][1], 92 + 2.4, 1e-4);

  // Quadrant codes follow the direction.
  const std::pair<double, std::uint64_t> angles[] = {{0, 0}, {90, 3}, {180, 2}, {270, 1}, {30, 0}, {-60, 1}};
  for (const auto& [degrees, code] : angles) {
    TextCapture one;
    one.draw_glyph(turned("a", 300, 300, degrees), GlyphPainting::Fill);
    ASSERT_EQ(one.glyphs().size(), 1u);
    EXPECT_EQ(one.glyphs()[0].quadrant, code) << degrees;
  }
}

TEST(GlyphCapture, TextDebugLinesGoToStandardError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("BRIGHTFOLIO_TEXT_DEBUG", "", 1);
        TextCapture capture;
        capture.draw_glyph(glyph("H\"", 10, 10), GlyphPainting::Fill);
        GlyphDrawing unmapped = glyph("", 10, 10);
        unmapped.unicode.reset();
        unmapped.type3 = true;
        capture.draw_glyph(unmapped, GlyphPainting::Fill);
        std::exit(render::text_debug_enabled() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "ol \"H\\\\\"\" transform=\\[1 0 0 -1 0 792\\] glyph_transform=.*\nNOUNICODE t3 \\[");
  EXPECT_EXIT(
      {
        unsetenv("BRIGHTFOLIO_TEXT_DEBUG");
        std::exit(render::text_debug_enabled() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
