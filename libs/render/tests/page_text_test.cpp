#include "render/page_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace quill;
using render::PageText;
using render::Rect;

namespace {

// A horizontal unit with box (x0, y0, x1, y1) and the matching quad.
render::TextWord unit(std::string text, float x0, float y0, float x1, float y1) {
  render::TextWord w;
  w.text = std::move(text);
  w.bounds = {x0, y0, x1, y1};
  w.quad = {{{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}};
  return w;
}

void add(PageText& t, render::TextWord w, std::uint32_t line, bool space) {
  t.words.push_back(std::move(w));
  t.word_line.push_back(line);
  t.space_before.push_back(space);
}

// Units of width 10 along one line at height y, each flagged as given.
PageText line_of(const std::vector<std::string>& texts, std::vector<bool> spaces = {}, float y = 0) {
  PageText t;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const float x = 10.0f * static_cast<float>(i);
    add(t, unit(texts[i], x, y, x + 10, y + 10), 0, i < spaces.size() && spaces[i]);
  }
  return t;
}

TEST(PageText, TextBetweenPutsNewlinesBetweenLinesAndSpacesWhereFlagged) {
  PageText t;
  add(t, unit("Hello", 0, 0, 50, 10), 0, false);
  add(t, unit("world", 55, 0, 100, 10), 0, true);
  add(t, unit("Next", 0, 20, 40, 30), 1, false);
  EXPECT_EQ(t.text_between(0, 3), "Hello world\nNext");
  t.space_before[1] = false;
  EXPECT_EQ(t.text_between(0, 3), "Helloworld\nNext");
  EXPECT_EQ(t.text_between(2, 2), "");
  EXPECT_EQ(t.text_between(3, 1), "");
  EXPECT_EQ(t.text_between(1, 99), "world\nNext");
}

TEST(PageText, LineRectsGiveOneRectanglePerLineOfARange) {
  PageText t;
  add(t, unit("a", 0, 0, 10, 10), 0, false);
  add(t, unit("b", 10, 1, 20, 12), 0, false);
  add(t, unit("c", 0, 20, 10, 30), 1, false);
  add(t, unit("d", 10, 20, 20, 30), 1, false);
  add(t, unit("e", 20, 20, 30, 30), 1, false);
  EXPECT_TRUE(t.line_rects(0, 0).empty());
  EXPECT_TRUE(t.line_rects(5, 3).empty());
  const auto rects = t.line_rects(0, 3);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], (Rect{0, 0, 20, 12}));
  EXPECT_EQ(rects[1], (Rect{0, 20, 10, 30}));
  // A NaN coordinate of a unit leaves the rectangle's.
  t.words[1].bounds[2] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(t.line_rects(0, 2)[0], (Rect{0, 0, 10, 12}));
}

TEST(PageText, LineRectsForBreakAtGapsAndStopAtTheFirstBadIndex) {
  PageText t = line_of({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
  const std::vector<std::size_t> gap = {3, 4, 6};
  const auto rects = t.line_rects_for(gap);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], (Rect{30, 0, 50, 10}));
  EXPECT_EQ(rects[1], (Rect{60, 0, 70, 10}));
  const std::vector<std::size_t> stop = {3, 99, 4};
  ASSERT_EQ(t.line_rects_for(stop).size(), 1u);
  EXPECT_EQ(t.line_rects_for(stop)[0], (Rect{30, 0, 40, 10}));
}

TEST(PageText, WordsInRectTakeCentresWithCornersInAnyOrderBordersIncluded) {
  PageText t = line_of({"a", "b", "c", "d"});  // centres at x = 5, 15, 25, 35, y = 5
  const std::vector<std::size_t> expected = {1, 2};
  EXPECT_EQ(t.words_in_rect({15, 5, 25, 5}), expected);  // centres on the border
  EXPECT_EQ(t.words_in_rect({25, 5, 15, 5}), expected);
  EXPECT_EQ(t.words_in_rect({26, 6, 14, 0}), expected);
  EXPECT_TRUE(t.words_in_rect({100, 100, 200, 200}).empty());
  EXPECT_TRUE(PageText{}.words_in_rect({0, 0, 1, 1}).empty());
}

TEST(PageText, WordAtPrefersTheNearerQuadCentreThenTheNearestBox) {
  PageText t;
  add(t, unit("wide", 0, 0, 100, 10), 0, false);
  add(t, unit("narrow", 40, 0, 50, 10), 0, true);
  // Inside both quads: the centre (45, 5) is nearer than (50, 5).
  EXPECT_EQ(t.word_at(44, 5), 1u);
  EXPECT_EQ(t.word_at(56, 5), 0u);
  EXPECT_EQ(t.word_at(5, 5), 0u);

  // Outside every quad: horizontal distance plus three times vertical.
  PageText near;
  add(near, unit("same line", 40, 0, 50, 10), 0, false);  // 10 to the right of x = 30
  add(near, unit("above", 25, -15, 35, -5), 1, false);    // 5 above y = 0
  EXPECT_EQ(near.word_at(30, 0), 0u);
  // No distance limit.
  EXPECT_EQ(near.word_at(1e6f, 1e6f), 0u);
  EXPECT_EQ(PageText{}.word_at(0, 0), std::nullopt);

  // A degenerate quad contains nothing; the nearest box still answers.
  PageText flat;
  render::TextWord zero = unit("z", 5, 5, 5, 5);
  add(flat, zero, 0, false);
  EXPECT_EQ(flat.word_at(5, 5), 0u);
  // NaN in a quad: contained by nothing, yet its box still answers.
  PageText nan;
  render::TextWord broken = unit("nan", 0, 0, 10, 10);
  broken.quad[0][0] = std::numeric_limits<float>::quiet_NaN();
  broken.bounds[0] = std::numeric_limits<float>::quiet_NaN();
  add(nan, broken, 0, false);
  add(nan, unit("far", 100, 0, 110, 10), 0, true);
  EXPECT_EQ(nan.word_at(5, 5), 0u);
  EXPECT_EQ(nan.word_at(105, 5), 1u);
}

TEST(PageText, WordRangeAtFollowsGluedNeighbours) {
  PageText t = line_of({"co", "operate", "now"}, {false, false, true});
  EXPECT_EQ(t.word_range_at(0), (std::pair<std::size_t, std::size_t>{0, 1}));
  EXPECT_EQ(t.word_range_at(1), (std::pair<std::size_t, std::size_t>{0, 1}));
  EXPECT_EQ(t.word_range_at(2), (std::pair<std::size_t, std::size_t>{2, 2}));
  EXPECT_EQ(t.word_range_at(3), std::nullopt);

  // A glued neighbour that is only white space stops the range.
  PageText blank = line_of({"word", " ", "next"});
  EXPECT_EQ(blank.word_range_at(0), (std::pair<std::size_t, std::size_t>{0, 0}));
  EXPECT_EQ(blank.word_range_at(2), (std::pair<std::size_t, std::size_t>{2, 2}));
  // Another line stops it too.
  PageText lines = line_of({"ab", "cd"});
  lines.word_line[1] = 1;
  EXPECT_EQ(lines.word_range_at(0), (std::pair<std::size_t, std::size_t>{0, 0}));
}

TEST(PageText, JoinWordsSpacesFlaggedAndNonConsecutiveUnits) {
  PageText t = line_of({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
  const std::vector<std::size_t> picked = {3, 4, 9, 42};
  EXPECT_EQ(t.join_words(picked), "de j");
  t.space_before[4] = true;
  EXPECT_EQ(t.join_words(picked), "d e j");
}

TEST(PageText, SelectedTextOfTwoColumnsGivesRowsWithTabs) {
  PageText t;
  // Left column lines 0 and 1, right column lines 2 and 3.
  add(t, unit("L1", 0, 0, 20, 10), 0, false);
  add(t, unit("L2", 0, 20, 20, 30), 1, false);
  add(t, unit("R1", 100, 1, 120, 11), 2, false);
  add(t, unit("R2", 100, 21, 120, 31), 3, false);
  const std::vector<std::size_t> all = {0, 1, 2, 3};
  EXPECT_EQ(t.selected_text(all), "L1\tR1\nL2\tR2");

  // The same in Hebrew: the right column is read first.
  PageText hebrew = t;
  hebrew.words[0].text = "\u05D0";
  hebrew.words[1].text = "\u05D1";
  hebrew.words[2].text = "\u05D2";
  hebrew.words[3].text = "\u05D3";
  EXPECT_EQ(hebrew.selected_text(all), "\u05D2\t\u05D0\n\u05D3\t\u05D1");

  // A turned baseline: groups one per line in selection order.
  PageText turned = t;
  turned.words[2].direction = {0.98f, 0.2f};
  const std::vector<std::size_t> order = {2, 0, 3, 1};
  EXPECT_EQ(turned.selected_text(order), "R1\nL1\nR2\nL2");
  EXPECT_EQ(t.selected_text({}), "");
}

TEST(PageText, AppendGlyphsMovesEachGlyphOnceAndSaturatesLines) {
  std::vector<render::TextGlyph> glyphs(3);
  glyphs[0].text = "a";
  glyphs[1].text = "b";
  glyphs[2].text = "c";
  std::vector<bool> moved(3, false);
  PageText t;
  const std::vector<std::size_t> first = {1, 7, 0};
  const std::vector<std::uint32_t> lines = {0, 0, 7};
  t.append_glyphs(glyphs, moved, first, lines, {false, true, true});
  ASSERT_EQ(t.words.size(), 2u);
  EXPECT_EQ(t.words[0].text, "b");
  EXPECT_EQ(t.words[1].text, "a");
  EXPECT_EQ(t.word_line, (std::vector<std::uint32_t>{0, 7}));
  // The next call starts after line 7; an index moved before is skipped.
  const std::vector<std::size_t> second = {0, 2};
  const std::vector<std::uint32_t> zero = {0, 0};
  t.append_glyphs(glyphs, moved, second, zero, {false, false});
  ASSERT_EQ(t.words.size(), 3u);
  EXPECT_EQ(t.words[2].text, "c");
  EXPECT_EQ(t.word_line[2], 8u);

  PageText full;
  full.words.resize(1);
  full.word_line = {std::numeric_limits<std::uint32_t>::max()};
  full.space_before = {false};
  std::vector<render::TextGlyph> more(1);
  std::vector<bool> none(1, false);
  const std::vector<std::size_t> only = {0};
  const std::vector<std::uint32_t> far = {5};
  full.append_glyphs(more, none, only, far, {false});
  EXPECT_EQ(full.word_line.back(), std::numeric_limits<std::uint32_t>::max());
}

}  // namespace
