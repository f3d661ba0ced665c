#include "render/line_order.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

using namespace quill;

namespace {

struct G {
  std::string text;
  float x0;
  float width;
};

// A line of height 10 in its reading frame.
std::vector<render::TextWord> line(const std::vector<G>& glyphs) {
  std::vector<render::TextWord> out;
  for (const G& g : glyphs) {
    render::TextWord w;
    w.text = g.text;
    w.bounds = {g.x0, 0, g.x0 + g.width, 10};
    out.push_back(w);
  }
  return out;
}

// Glyphs one after another, each `width` wide, with the given gaps before
// all but the first.
std::vector<G> spaced(const std::vector<std::string>& texts, const std::vector<float>& gaps, float width = 5) {
  std::vector<G> out;
  float x = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) x += gaps[i - 1];
    out.push_back({texts[i], x, width});
    x += width;
  }
  return out;
}

// The line read back: texts joined, "|" where a space flag is set.
std::string read(const std::vector<render::TextWord>& glyphs,
                 const std::vector<std::pair<std::size_t, std::size_t>>& ranges, float height = 10) {
  std::vector<std::size_t> kept(glyphs.size());
  std::iota(kept.begin(), kept.end(), 0);
  const render::LineOrder order = render::order_line(glyphs, kept, ranges, height);
  EXPECT_EQ(order.order.size(), order.space_before.size());
  std::string out;
  for (std::size_t e = 0; e < order.order.size(); ++e) {
    if (order.space_before[e]) out += '|';
    out += glyphs[order.order[e]].text;
  }
  return out;
}

std::string read_one_range(const std::vector<render::TextWord>& glyphs, float height = 10) {
  return read(glyphs, {{0, glyphs.size()}}, height);
}

std::vector<std::string> chars(const std::string& ascii) {
  std::vector<std::string> out;
  for (char c : ascii) out.push_back(std::string(1, c));
  return out;
}

TEST(LineOrder, WordSpacesAgainstTheLinesOwnLetterGap) {
  // Letter gaps 0.5 and one gap of 3 at height 10: q = 0.5, T = 2.0.
  EXPECT_EQ(read_one_range(line(spaced(chars("Helloworld"), {0.5, 0.5, 0.5, 0.5, 3, 0.5, 0.5, 0.5, 0.5}))),
            "Hello|world");
  // Wide tracking: gaps of 2.5 and one of 6, q = 2.5, T = 4.0.
  EXPECT_EQ(read_one_range(line(spaced(chars("Helloworld"), {2.5, 2.5, 2.5, 2.5, 6, 2.5, 2.5, 2.5, 2.5}))),
            "Hello|world");
  // The same glyphs given out of order come back left to right.
  auto shuffled = line(spaced(chars("abc"), {0.5, 0.5}));
  std::swap(shuffled[0], shuffled[2]);
  EXPECT_EQ(read_one_range(shuffled), "abc");
}

TEST(LineOrder, DotLeadersDoNotCountTowardsTheLetterGap) {
  // "ab cd", ten dots spaced 3 apart, "7": the dots' gaps are left out, so
  // the word gap of 2.5 is still above T = 2.0.
  std::vector<std::string> texts = chars("abcd");
  std::vector<float> gaps = {0.5, 2.5, 0.5};
  for (int i = 0; i < 10; ++i) {
    texts.push_back(".");
    gaps.push_back(i == 0 ? 0.5f : 3.0f);
  }
  texts.push_back("7");
  gaps.push_back(0.5);
  const std::string toc = read_one_range(line(spaced(texts, gaps)));
  EXPECT_EQ(toc.substr(0, 5), "ab|cd");

  // A row of four dots is still counted; five are not. With the row's gaps
  // of 0.2 counted, T = 1.7 and the gap of 2 before the dots is a space.
  const auto dots = [](int n) {
    std::vector<std::string> t = {"x", "y"};
    std::vector<float> g = {1.0f, 2.0f};
    for (int i = 0; i < n; ++i) t.push_back(".");
    for (int i = 1; i < n; ++i) g.push_back(0.2f);
    return read_one_range(line(spaced(t, g)));
  };
  EXPECT_EQ(dots(4), "xy|....");
  EXPECT_EQ(dots(5), "xy.....");
}

TEST(LineOrder, OverlappingTextsStayTogetherWithABreakBetween) {
  // 'ABC' drawn first, 'XYZ' later one letter to the right: merged into one
  // line as two ranges.
  const auto glyphs = line({{"A", 0, 10}, {"B", 10, 10}, {"C", 20, 10}, {"X", 10, 10}, {"Y", 20, 10}, {"Z", 30, 10}});
  EXPECT_EQ(read(glyphs, {{0, 3}, {3, 6}}), "ABC|XYZ");
  // Ranges that only touch are interleaved by position.
  const auto apart = line({{"a", 0, 10}, {"c", 20, 10}, {"b", 10, 10}, {"d", 30, 10}});
  EXPECT_EQ(read(apart, {{0, 2}, {2, 4}}), "abcd");
}

TEST(LineOrder, ZeroWidthMarksLandAfterTheGlyphTheyStartIn) {
  // Letters a (0-10) and b (10-20); a mark at x0 10 follows b, one at 5 follows a.
  const auto glyphs = line({{"a", 0, 10}, {"b", 10, 10}, {"\u0301", 10, 0}, {"\u0300", 5, 0}});
  EXPECT_EQ(read(glyphs, {{0, 2}, {2, 4}}), "a\u0300b\u0301");
}

TEST(LineOrder, ScriptRulesForIdeographsComplexScriptsAndBlanks) {
  // Chinese with gaps of 0.1 H and one of 0.4 H: above T = 0.25 H, below 0.5 H.
  EXPECT_EQ(read_one_range(line(spaced({"\u4E2D", "\u6587", "\u6587", "\u5B57"}, {1, 4, 1}, 10))),
            "\u4E2D\u6587\u6587\u5B57");
  EXPECT_EQ(read_one_range(line(spaced({"\u4E2D", "\u6587", "\u6587", "\u5B57"}, {1, 6, 1}, 10))),
            "\u4E2D\u6587|\u6587\u5B57");
  // Thai with a gap of 0.5 H: no space whatever T is.
  EXPECT_EQ(read_one_range(line(spaced({"\u0E01", "\u0E02", "\u0E03", "\u0E04"}, {0, 5, 0}))),
            "\u0E01\u0E02\u0E03\u0E04");
  // A lone space glyph never gets a flag and gives none to its follower.
  EXPECT_EQ(read_one_range(line(spaced({"a", " ", "b", "c", "d", "e"}, {3, 3, 3, 0.5, 0.5}))), "a b|cde");
}

TEST(LineOrder, RightToLeftLinesComeOutInLogicalOrder) {
  const std::string alef = "\u05D0", bet = "\u05D1", gimel = "\u05D2";
  // Visual order: 1 2 3, then the word's letters left to right, the first
  // with a space flag. Logically the word (rightmost letter first) comes
  // first, then the number with a space before it.
  EXPECT_EQ(read_one_range(line(spaced({"1", "2", "3", gimel, bet, alef}, {0, 0, 5, 0, 0}))),
            alef + bet + gimel + "|123");
  // Latin with Arabic-Indic digits: no R item, nothing moves.
  EXPECT_EQ(read_one_range(line(spaced({"a", "b", "\u0661", "\u0662"}, {0, 5, 0}))), "ab|\u0661\u0662");
  // An Arabic line with 3.5: the point joins the number.
  const std::string kaf = "\u0643", ta = "\u062A", ba = "\u0628";
  EXPECT_EQ(read_one_range(line(spaced({"3", ".", "5", ba, ta, kaf}, {0, 0, 5, 0, 0}))),
            kaf + ta + ba + "|3.5");
  // Latin words with one Hebrew word: only the Hebrew word turns.
  EXPECT_EQ(read_one_range(line(spaced({"a", "b", gimel, bet, alef, "c", "d"}, {0, 5, 0, 0, 5, 0}))),
            "ab|" + alef + bet + gimel + "|cd");
}

TEST(LineOrder, EmptyAndSingleGlyphLines) {
  EXPECT_EQ(read({}, {}), "");
  EXPECT_EQ(read_one_range(line({{"a", 0, 5}})), "a");
}

}  // namespace
