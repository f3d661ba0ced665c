#include "ocr/line_words.hpp"

#include <gtest/gtest.h>

namespace {

using namespace quill;
using ocr::RecognizedChar;
using ocr::Word;

RecognizedChar ch(std::string text, int left, int top, int right, int bottom) {
  return {std::move(text), left, top, right, bottom};
}
RecognizedChar space() { return {" ", 0, 0, 0, 0}; }

TEST(LineWords, SplitsAtSpacesWithTheUnionOfEachWordsRectangles) {
  // "Total  42": a word, two spaces, a number; the empty run between the
  // spaces gives nothing.
  const std::vector<RecognizedChar> line = {
      ch("T", 10, 5, 18, 20),
      ch("o", 18, 9, 25, 21),
      ch("t", 25, 6, 30, 20),
      ch("a", 30, 9, 37, 22),
      ch("l", 37, 4, 40, 20),
      space(),
      space(),
      ch("4", 60, 6, 68, 20),
      ch("2", 68, 5, 76, 21),
  };
  const std::vector<Word> expected = {{"Total", 10, 4, 40, 22}, {"42", 60, 5, 76, 21}};
  EXPECT_EQ(ocr::line_words(line), expected);
}

TEST(LineWords, DropsRunsThatAreOnlyWhiteSpace) {
  struct Case {
    std::vector<RecognizedChar> line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {{}, {}},
      {{space(), space()}, {}},
      {{ch("\u00A0", 0, 0, 1, 1)}, {}},                                // no-break space alone
      {{ch("\t", 0, 0, 1, 1), ch("\u2003", 1, 0, 2, 1)}, {}},          // tab and em space
      {{space(), ch("a", 0, 0, 1, 1), space()}, {"a"}},                // leading and trailing spaces
      {{ch("\u00A0", 0, 0, 1, 1), ch("b", 1, 0, 2, 1)}, {"\u00A0b"}},  // kept exactly, not trimmed
      {{ch("", 0, 0, 1, 1)}, {}},                                      // empty text
      {{ch("fi", 0, 0, 4, 4), ch("x", 4, 0, 6, 4)}, {"fix"}},          // several characters in one box
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const Word& w : ocr::line_words(c.line)) got.push_back(w.text);
    EXPECT_EQ(got, c.words);
  }
}

TEST(LineWords, NextWordMovesPastEachWord) {
  const std::vector<RecognizedChar> line = {ch("a", 0, 0, 1, 1), space(), space(), ch("b", 5, 0, 6, 1), space()};
  std::size_t pos = 0;
  auto first = ocr::next_word(line, pos);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text, "a");
  EXPECT_EQ(pos, 1u);
  auto second = ocr::next_word(line, pos);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->text, "b");
  EXPECT_EQ(pos, 4u);
  EXPECT_FALSE(ocr::next_word(line, pos));
  EXPECT_EQ(pos, line.size());
  EXPECT_FALSE(ocr::next_word(line, pos));
}

}  // namespace
