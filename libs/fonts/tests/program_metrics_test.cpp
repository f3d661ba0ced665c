#include "programs/program_metrics.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "test_truetype.hpp"

namespace quill::fonts {
namespace {

using test_support::build_truetype;
using test_support::TestGlyph;
using test_support::TestTrueType;

std::vector<std::uint32_t> set_bits(const std::vector<std::uint64_t>& bits) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t i = 0; i < bits.size() * 64; ++i)
    if ((bits[i / 64] >> (i % 64)) & 1) out.push_back(i);
  return out;
}

TestTrueType ten_glyphs_with_gaps() {
  TestTrueType font;
  font.glyphs.assign(10, TestGlyph{});
  font.glyphs[0].outline = false;
  font.glyphs[3].outline = false;
  return font;
}

TEST(GlyphPresence, IdentityMapFollowsLoca) {
  const auto program = build_truetype(ten_glyphs_with_gaps());
  EXPECT_EQ(set_bits(glyph_presence_bits(program, IdentityCidToGid{})),
            (std::vector<std::uint32_t>{1, 2, 4, 5, 6, 7, 8, 9}));
  auto long_loca = ten_glyphs_with_gaps();
  long_loca.index_to_loc_format = 1;
  EXPECT_EQ(set_bits(glyph_presence_bits(build_truetype(long_loca), IdentityCidToGid{})),
            (std::vector<std::uint32_t>{1, 2, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(glyph_presence_bits(build_truetype(ten_glyphs_with_gaps()), NoCidToGid{}).size(), 0u);
}

TEST(GlyphPresence, CidToGidMapStream) {
  const auto program = build_truetype(ten_glyphs_with_gaps());
  // Five bytes: two CIDs, the fifth byte ignored. CID 0 -> glyph 2, CID 1 -> glyph 3 (empty).
  EXPECT_EQ(set_bits(glyph_presence_bits(program, std::vector<std::uint8_t>{0, 2, 0, 3, 0})),
            (std::vector<std::uint32_t>{0}));
  // Glyph 9 is the last one with data; glyph 10 is the end entry of loca; 11 is beyond it.
  EXPECT_EQ(set_bits(glyph_presence_bits(program, std::vector<std::uint8_t>{0, 9, 0, 10, 0, 11, 0xFF, 0xFF})),
            (std::vector<std::uint32_t>{0}));
  EXPECT_TRUE(glyph_presence_bits(program, std::vector<std::uint8_t>{0, 3}).empty());
  // CIDs past 65,535 are not recorded.
  std::vector<std::uint8_t> big(2 * 70000, 0);
  big[2 * 65535 + 1] = 1;
  big[2 * 65536 + 1] = 1;
  const auto bits = glyph_presence_bits(program, big);
  EXPECT_EQ(set_bits(bits), (std::vector<std::uint32_t>{65535}));
}

TEST(GlyphPresence, UnusableTablesGiveNothing) {
  auto bad_loca = ten_glyphs_with_gaps();
  bad_loca.index_to_loc_format = 1;
  bad_loca.loca = std::vector<std::uint8_t>(2050, 0);  // not a multiple of 4
  EXPECT_TRUE(glyph_presence_bits(build_truetype(bad_loca), IdentityCidToGid{}).empty());
  EXPECT_TRUE(glyph_presence_bits({}, IdentityCidToGid{}).empty());
  const std::vector<std::uint8_t> junk(100, 0x41);
  EXPECT_TRUE(glyph_presence_bits(junk, IdentityCidToGid{}).empty());
}

TEST(ProgramWidths, UnicodeMapThenRawCmapThenGlyphZero) {
  TestTrueType font;
  font.units_per_em = 2048;
  font.glyphs = {{false, 1024}, {true, 2048}, {true, 512}, {true, 100}};
  font.unicode_cmap = {{0x41, 1}, {0x2019, 2}, {0x62, 3}};
  const auto program = build_truetype(font);
  std::unordered_map<std::uint32_t, std::string> text = {{0x41, "A"}, {0x27, "\u2019"}, {0x42, "ff"}};

  auto widths = widths_from_program(program, text, false);
  ASSERT_TRUE(widths);
  ASSERT_EQ(widths->size(), 256u);
  EXPECT_DOUBLE_EQ((*widths)[0x41], 1000);
  EXPECT_DOUBLE_EQ((*widths)[0x27], 250);
  EXPECT_DOUBLE_EQ((*widths)[0x62], 100 * 1000.0 / 2048);  // no text: the raw cmap finds code 0x62
  EXPECT_DOUBLE_EQ((*widths)[0x42], 500);                  // no glyph: glyph 0's advance
  EXPECT_DOUBLE_EQ((*widths)[0x00], 500);

  auto subset = widths_from_program(program, text, true);
  ASSERT_TRUE(subset);
  EXPECT_DOUBLE_EQ((*subset)[0x42], 0);
  EXPECT_DOUBLE_EQ((*subset)[0x41], 1000);
}

TEST(ProgramWidths, SymbolCmapUsesTheF000Area) {
  TestTrueType font;
  font.glyphs = {{false, 0}, {true, 700}, {true, 300}, {true, 400}, {true, 450}};
  font.symbol_cmap = {{0xF041, 1}, {0xF120, 2}, {0xF230, 3}, {0xF040, 4}};
  const auto program = build_truetype(font);
  std::unordered_map<std::uint32_t, std::string> text = {{0x41, "A"}};
  auto widths = widths_from_program(program, text, true);
  ASSERT_TRUE(widths);
  EXPECT_DOUBLE_EQ((*widths)[0x41], 700);  // A through the symbol map at 0xF041
  EXPECT_DOUBLE_EQ((*widths)[0x40], 450);  // raw cmap at code + 0xF000
  EXPECT_DOUBLE_EQ((*widths)[0x20], 300);  // raw cmap at code + 0xF100
  EXPECT_DOUBLE_EQ((*widths)[0x30], 400);  // raw cmap at code | 0xF200
  EXPECT_DOUBLE_EQ((*widths)[0x31], 0);
}

TEST(ProgramWidths, ProgramsThatDoNotOpen) {
  EXPECT_FALSE(widths_from_program({}, {}, false));
  const std::vector<std::uint8_t> junk(64, 7);
  EXPECT_FALSE(widths_from_program(junk, {}, false));
}

TEST(ProgramWidths, RealTrueTypeFont) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  if (!in) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  const std::vector<std::uint8_t> program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::unordered_map<std::uint32_t, std::string> text = {{0x41, "A"}, {0x20, " "}};
  auto widths = widths_from_program(program, text, false);
  ASSERT_TRUE(widths);
  // DejaVu Sans: A is 1401 and space 651 of 2048 units.
  EXPECT_NEAR((*widths)[0x41], 1401 * 1000.0 / 2048, 1e-9);
  EXPECT_NEAR((*widths)[0x20], 651 * 1000.0 / 2048, 1e-9);
  EXPECT_FALSE(glyph_presence_bits(program, IdentityCidToGid{}).empty());
}

}  // namespace
}  // namespace quill::fonts
