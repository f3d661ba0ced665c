#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "render/page_text.hpp"

using namespace quill;
using render::TextHit;

namespace {

constexpr std::size_t all = std::numeric_limits<std::size_t>::max();

// Units given as (text, line, space before).
struct U {
  std::string text;
  std::uint32_t line = 0;
  bool space = false;
};

render::PageText page(const std::vector<U>& units) {
  render::PageText t;
  for (const U& u : units) {
    render::TextWord w;
    w.text = u.text;
    t.words.push_back(w);
    t.word_line.push_back(u.line);
    t.space_before.push_back(u.space);
  }
  return t;
}

// One unit per character on one line, a flag before each unit after a ' '.
render::PageText characters(const std::string& text) {
  std::vector<U> units;
  bool space = false;
  for (char c : text) {
    if (c == ' ') {
      space = true;
      continue;
    }
    units.push_back({std::string(1, c), 0, space});
    space = false;
  }
  return page(units);
}

std::vector<TextHit> hits(std::initializer_list<std::pair<std::size_t, std::size_t>> list) {
  std::vector<TextHit> out;
  for (const auto& [first, end] : list) out.push_back({first, end});
  return out;
}

TEST(TextSearch, CaseFoldingFollowsTheOption) {
  const render::PageText t = page({{"AB"}, {"Ab", 0, true}, {"ab", 0, true}});
  EXPECT_EQ(t.find_text("ab", false, false, all), hits({{0, 1}, {1, 2}, {2, 3}}));
  EXPECT_EQ(t.find_text("ab", true, false, all), hits({{2, 3}}));
  const render::PageText turkish = page({{"\u0131stanbul"}});
  EXPECT_EQ(turkish.find_text("\u0130STANBUL", false, false, all), hits({{0, 1}}));
  EXPECT_TRUE(turkish.find_text("\u0130STANBUL", true, false, all).empty());
}

TEST(TextSearch, WhiteSpaceRunsAndLineBreaksCountAsOneSpace) {
  const render::PageText one_line = page({{"New"}, {"York", 0, true}});
  EXPECT_EQ(one_line.find_text("new  york", false, false, all), hits({{0, 2}}));
  const render::PageText two_lines = page({{"New", 0}, {"York", 1}});
  EXPECT_EQ(two_lines.find_text("new york", false, false, all), hits({{0, 2}}));
  // Spaces inside units collapse with the separators.
  const render::PageText spaced = page({{"New "}, {" York", 0, true}});
  EXPECT_EQ(spaced.find_text("New York", true, false, all), hits({{0, 2}}));
  // Without a flag or a line change, units run together.
  const render::PageText glued = page({{"New"}, {"York"}});
  EXPECT_TRUE(glued.find_text("new york", false, false, all).empty());
  EXPECT_EQ(glued.find_text("newyork", false, false, all), hits({{0, 2}}));
}

TEST(TextSearch, WholeWordsRefuseMatchesInsideWords) {
  EXPECT_TRUE(characters("concatenate").find_text("cat", false, true, all).empty());
  EXPECT_TRUE(characters("cats").find_text("cat", false, true, all).empty());
  EXPECT_EQ(characters("the cat.").find_text("cat", false, true, all), hits({{3, 6}}));
  EXPECT_EQ(characters("cat and cat").find_text("cat", false, true, all), hits({{0, 3}, {6, 9}}));
  EXPECT_TRUE(characters("A123").find_text("123", false, true, all).empty());
  EXPECT_EQ(characters("A123").find_text("123", false, false, all), hits({{1, 4}}));
  // A refusal goes on from the failure value: "aa" in "aaa b aa" whole.
  EXPECT_EQ(characters("aaa aa").find_text("aa", false, true, all), hits({{3, 5}}));
  // Letters of other scripts are word characters too.
  EXPECT_TRUE(page({{"\u00E9cat"}}).find_text("cat", false, true, all).empty());
  EXPECT_EQ(page({{"\u00E9 cat"}}).find_text("cat", false, true, all), hits({{0, 1}}));
}

TEST(TextSearch, HitsDoNotOverlapAndStopAtTheLimit) {
  EXPECT_EQ(characters("aaaa").find_text("aa", false, false, all), hits({{0, 2}, {2, 4}}));
  EXPECT_EQ(characters("aaaa").find_text("aa", false, false, 1), hits({{0, 2}}));
  EXPECT_TRUE(characters("aaaa").find_text("aa", false, false, 0).empty());
  EXPECT_EQ(characters("abababab").find_text("abab", false, false, all), hits({{0, 4}, {4, 8}}));
}

TEST(TextSearch, AHitSpansTheUnitsOfOneWord) {
  const render::PageText ligature = page({{"the"}, {"\uFB01"}, {"fi", 0, true}, {"nd"}});
  EXPECT_EQ(ligature.find_text("find", false, false, all), hits({{2, 4}}));
  EXPECT_EQ(ligature.find_text("FIND", false, true, all), hits({{2, 4}}));
}

TEST(TextSearch, EmptyQueriesAndPagesFindNothing) {
  EXPECT_TRUE(characters("text").find_text("   \t", false, false, all).empty());
  EXPECT_TRUE(characters("text").find_text("", false, false, all).empty());
  EXPECT_TRUE(page({}).find_text("a", false, false, all).empty());
  EXPECT_TRUE(characters("ab").find_text("abc", false, false, all).empty());
  // Leading and trailing white space of the query is dropped.
  EXPECT_EQ(characters("ab").find_text(" ab ", false, false, all), hits({{0, 2}}));
}

}  // namespace
