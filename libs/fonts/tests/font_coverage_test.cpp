#include "fonts/font_coverage.hpp"

#include <gtest/gtest.h>

#include "test_truetype.hpp"

using namespace quill;
using namespace quill::fonts::test_support;

namespace {

TEST(FontCoverage, Cases) {
  TestTrueType mapped;
  mapped.glyphs = {{false, 500}, {true, 600}, {true, 700}};
  mapped.unicode_cmap = {{'a', 1}, {'b', 2}};
  const auto with_map = build_truetype(mapped);

  TestTrueType bare = mapped;
  bare.unicode_cmap.clear();
  const auto without_map = build_truetype(bare);

  TestTrueType symbol = mapped;
  symbol.unicode_cmap.clear();
  symbol.symbol_cmap = {{0xF061, 1}};
  const auto with_symbol = build_truetype(symbol);

  std::vector<std::uint8_t> woff = with_map;
  woff[0] = 'w', woff[1] = 'O', woff[2] = 'F', woff[3] = 'F';
  const std::vector<std::uint8_t> eleven(with_map.begin(), with_map.begin() + 11);

  struct Case {
    const char* label;
    const std::vector<std::uint8_t>* font;
    const char* text;
    bool covered;
  };
  const Case cases[] = {
      {"11 bytes", &eleven, "", false},
      {"wOFF", &woff, "a", false},
      {"no cmap, a", &without_map, "a", false},
      {"no cmap, empty", &without_map, "", true},
      {"no cmap, line breaks", &without_map, "\r\n\n", true},
      {"mapped", &with_map, "abba\n", true},
      {"unmapped c", &with_map, "abc", false},
      {"symbol map through F000", &with_symbol, "a", true},
      {"symbol map lacks b", &with_symbol, "b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(fonts::font_file_covers_text(*c.font, c.text), c.covered);
  }
}

}  // namespace
