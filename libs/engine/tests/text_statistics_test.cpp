#include "engine/text_statistics.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cos/utf8.hpp>

namespace quill::engine {
namespace {

TEST(TextStatistics, CountsOfTheWordCountTool) {
  struct Case {
    const char* text;
    TextStatistics expected;
  };
  const Case cases[] = {
      {"Hello, world!", {2, 13, 12}},
      {"can't stop", {2, 10, 9}},
      {"3.14 and 2,000", {3, 14, 12}},
      {"e-mail", {2, 6, 6}},
      {"\u2014 \u2026 !!", {0, 6, 4}},
      {"\u4E00\u4E8C\u4E09", {3, 3, 3}},
      {"one\u00A0two", {2, 7, 6}},
      {"a\u200Bb", {2, 3, 3}},
      {"", {0, 0, 0}},
      {"\t\n\v\f\r \u0085\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000", {0, 15, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(text_statistics(c.text), c.expected) << c.text;
}

bool alphanumeric(char32_t c) {
  const auto type = u_charType(static_cast<UChar32>(c));
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) || type == U_DECIMAL_DIGIT_NUMBER ||
         type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Every line of the Unicode word-break test: as many words as ÷-delimited
// segments that hold a letter or a number.
TEST(TextStatistics, AgreesWithTheUnicodeWordBreakTest) {
  std::ifstream in("/usr/share/unicode/auxiliary/WordBreakTest.txt");
  if (!in) GTEST_SKIP() << "unicode-data is not installed";
  std::string line;
  std::size_t checked = 0;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    if (line.empty()) continue;
    std::istringstream tokens(line);
    std::string token, text;
    std::uint64_t expected = 0;
    bool segment_counts = false;
    while (tokens >> token) {
      if (token == "\u00F7") {
        if (segment_counts) ++expected;
        segment_counts = false;
      } else if (token != "\u00D7") {
        const char32_t c = static_cast<char32_t>(std::stoul(token, nullptr, 16));
        cos::utf8::append(text, c);
        segment_counts = segment_counts || alphanumeric(c);
      }
    }
    EXPECT_EQ(text_statistics(text).words, expected) << line;
    ++checked;
  }
  EXPECT_GT(checked, 1000u);
}

}  // namespace
}  // namespace quill::engine
