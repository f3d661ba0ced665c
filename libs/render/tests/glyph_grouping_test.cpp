#include "render/glyph_grouping.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/glyph_capture.hpp"
#include "render/group_layout.hpp"

using namespace quill;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr float page_w = 612;
constexpr float page_h = 792;

// Glyphs of a 12-point font, 6 points wide, placed in PDF user space of an
// upright Letter page and captured into page display space.
class Page {
 public:
  // One glyph with its baseline turned `degrees` counter-clockwise.
  void glyph(const std::string& text, double x, double y, double degrees = 0) {
    render::GlyphDrawing g;
    g.unicode = text;
    g.declared_width = 500;
    g.transform = {1, 0, 0, -1, 0, page_h};
    const double r = degrees * pi / 180, s = 0.012;
    g.glyph_transform = {s * std::cos(r), s * std::sin(r), -s * std::sin(r), s * std::cos(r), x, y};
    capture_.draw_glyph(g, render::GlyphPainting::Fill);
  }
  // A word along its baseline from (x, y).
  void word(const std::string& text, double x, double y, double degrees = 0) {
    const double r = degrees * pi / 180;
    for (char c : text) {
      glyph(std::string(1, c), x, y, degrees);
      x += 6 * std::cos(r);
      y += 6 * std::sin(r);
    }
  }
  render::PageText text() { return render::group_and_assemble(capture_.take().glyphs, page_w, page_h); }
  std::string read() {
    const render::PageText t = text();
    for (std::size_t i = 1; i < t.word_line.size(); ++i) {
      EXPECT_TRUE(t.word_line[i] == t.word_line[i - 1] || t.word_line[i] == t.word_line[i - 1] + 1);
    }
    return t.text_between(0, t.words.size());
  }
  const std::vector<render::TextGlyph>& glyphs() const { return capture_.glyphs(); }

 private:
  render::TextCapture capture_;
};

TEST(GlyphGrouping, EmptyAndUprightPages) {
  EXPECT_TRUE(render::group_and_assemble({}, page_w, page_h).words.empty());
  Page page;
  page.word("two", 72, 686);
  page.word("one", 72, 700);
  EXPECT_EQ(page.read(), "one\ntwo");
}

TEST(GlyphGrouping, TextOnACircleReadsAsOneLineInDrawingOrder) {
  Page page;
  const std::string letters = "ABCDEFGHIJKLMNOPQRST";
  for (std::size_t k = 0; k < letters.size(); ++k) {
    const double theta = (120.0 - 5.0 * static_cast<double>(k)) * pi / 180;
    page.glyph(letters.substr(k, 1), 300 + 100 * std::cos(theta), 400 + 100 * std::sin(theta),
               120.0 - 5.0 * static_cast<double>(k) - 90);
  }
  const render::PageText text = page.text();
  EXPECT_EQ(text.text_between(0, text.words.size()), letters);
  EXPECT_EQ(text.word_line.back(), 0u);
}

TEST(GlyphGrouping, AngledTextIsOneDirectionGroupReadAlongItsBaseline) {
  // Drawn back to front at exactly 30 degrees: read front to back.
  Page page;
  const std::string word = "angled";
  for (std::size_t k = word.size(); k-- > 0;) {
    const double r = 30 * pi / 180;
    page.glyph(word.substr(k, 1), 200 + 6 * static_cast<double>(k) * std::cos(r),
               300 + 6 * static_cast<double>(k) * std::sin(r), 30);
  }
  EXPECT_EQ(page.read(), "angled");
}

TEST(GlyphGrouping, AngledLabelsAreSlottedInWhereAReaderMeetsThem) {
  Page page;
  page.word("first", 72, 700);
  page.word("second", 72, 686);
  page.word("third", 72, 630);
  page.word("fourth", 72, 616);
  page.word("tag", 80, 655, 45);  // between the second and third lines
  EXPECT_EQ(page.read(), "first\nsecond\ntag\nthird\nfourth");
}

TEST(GlyphGrouping, EightDegreesIsUprightTwelveIsTurned) {
  // A slightly tilted word drawn before the line it ends: at 8 degrees it
  // is upright text and joins the line; at 12 degrees it is a group of its
  // own, read after the line.
  Page slight;
  slight.word("xyz", 124, 700, 8);
  slight.word("abc", 100, 700);
  EXPECT_EQ(slight.read(), "abc xyz");
  Page turned;
  turned.word("xyz", 124, 700, 12);
  turned.word("abc", 100, 700);
  EXPECT_EQ(turned.read(), "abc\nxyz");
  // Drawn as one run with the line, the turned word makes the run curved:
  // one line in drawing order.
  Page curved;
  curved.word("abc", 100, 700);
  curved.word("xyz", 124, 700, 12);
  EXPECT_EQ(curved.read(), "abc xyz");
}

TEST(GlyphGrouping, QuarterTurnedTextIsPlacedByItsTopmostGlyph) {
  // A note reading up the page, above the body text: its group comes first.
  Page page;
  page.word("body", 72, 500);
  page.word("note", 300, 700, 90);
  EXPECT_EQ(page.read(), "note\nbody");
  // Text reading down the page: lines follow each other to the left.
  Page down;
  down.word("second", 86, 700, -90);
  down.word("first", 100, 700, -90);
  EXPECT_EQ(down.read(), "first\nsecond");
  // Upside down.
  Page flipped;
  flipped.word("second", 500, 114, 180);
  flipped.word("first", 500, 100, 180);
  EXPECT_EQ(flipped.read(), "first\nsecond");
}

TEST(GlyphGrouping, RunsBreakAtWideGapsAndJumpsBack) {
  Page page;
  page.glyph("a", 100, 700);
  page.glyph("b", 106 + 3.5 * 12, 700);  // 3.5 heights after a's end
  page.glyph("c", 100 + 6 + 2.5 * 12, 700);  // 2.5 heights after
  page.glyph("d", 100 - 2.5 * 12, 700);  // 2.5 heights before a's start
  page.glyph("e", 100 - 1.5 * 12, 700);  // 1.5 heights before d's start
  const auto& g = page.glyphs();
  ASSERT_EQ(g.size(), 5u);
  EXPECT_FALSE(render::glyph_continues_run(g[0], g[1]));
  EXPECT_TRUE(render::glyph_continues_run(g[0], g[2]));
  EXPECT_FALSE(render::glyph_continues_run(g[0], g[3]));
  EXPECT_TRUE(render::glyph_continues_run(g[3], g[4]));
  EXPECT_TRUE(render::glyph_continues_run(g[0], g[4]));
  // Directions more than 45 degrees apart never continue a run.
  Page corner;
  corner.glyph("a", 100, 700);
  corner.glyph("b", 106, 700, 50);
  EXPECT_FALSE(render::glyph_continues_run(corner.glyphs()[0], corner.glyphs()[1]));
}

TEST(GlyphGrouping, QuadrantLayoutsSortByTheirTopGlyph) {
  Page page;
  page.word("low", 72, 100);
  page.word("up", 300, 600, 90);
  const auto glyphs = page.glyphs();
  std::array<std::vector<std::size_t>, 4> lists;
  for (std::size_t i = 0; i < glyphs.size(); ++i) lists[glyphs[i].quadrant].push_back(i);
  const auto layouts = render::layout_quadrant_groups(glyphs, page_w, page_h, lists);
  ASSERT_EQ(layouts.size(), 2u);
  EXPECT_EQ(layouts[0].quadrant, 3);
  EXPECT_EQ(layouts[1].quadrant, 0);
  EXPECT_LT(layouts[0].top, layouts[1].top);
  EXPECT_EQ(render::quadrant_frame_box({1, 2, 3, 4}, 1, 100, 200), (render::Rect{2, 97, 4, 99}));
  EXPECT_EQ(render::quadrant_frame_box({1, 2, 3, 4}, 2, 100, 200), (render::Rect{97, 196, 99, 198}));
  EXPECT_EQ(render::quadrant_frame_box({1, 2, 3, 4}, 3, 100, 200), (render::Rect{196, 1, 198, 3}));
}

TEST(GlyphGrouping, GlyphsAtTheEdgeOfFloatRangeAreStillRead) {
  // Turned glyphs whose reading-frame coordinates exceed float range.
  std::vector<render::TextGlyph> glyphs;
  for (int i = 0; i < 3; ++i) {
    render::TextGlyph g;
    const float at = 3.0e38f;
    g.text = std::string(1, static_cast<char>('a' + i));
    g.direction = {0.70710678118654752, -0.70710678118654752};
    g.direction_f32 = {0.70710677f, -0.70710677f};
    g.quad = {{{at, at}, {at, at}, {at, at}, {at, at}}};
    g.bounds = {at, at, at, at};
    glyphs.push_back(g);
  }
  const render::PageText text = render::group_and_assemble(glyphs, page_w, page_h);
  EXPECT_LE(text.words.size(), 3u);
  EXPECT_FALSE(text.words.empty());
}

}  // namespace

