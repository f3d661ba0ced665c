#include "fonts/loaded_font.hpp"

#include <gtest/gtest.h>

#include "fonts/standard_font.hpp"
#include "fonts/to_unicode.hpp"

namespace quill::fonts {
namespace {

// A Type0 font with Identity codes and the given ToUnicode text.
LoadedFont cid_font(std::string_view to_unicode) {
  LoadedFont font = LoadedFont::standard_helvetica();
  font.standard_font = no_standard_font;
  font.is_cid = true;
  font.codespace.kind = CodeSpace::Kind::TwoByte;
  font.code_length = 2;
  font.default_width = 1000;
  font.char_codes.clear();
  font.unicode = UnicodeMap{};
  parse_to_unicode(to_unicode, font.unicode);
  return font;
}

TEST(GlyphIds, CutsStringsByCodespace) {
  LoadedFont font = LoadedFont::standard_helvetica();
  EXPECT_EQ(font.glyph_ids("ab"), (std::vector<GlyphCode>{{'a', 1}, {'b', 1}}));
  EXPECT_TRUE(font.glyph_ids("").empty());
  font.codespace.kind = CodeSpace::Kind::TwoByte;
  EXPECT_EQ(font.glyph_ids("\x01\x02\x03"), (std::vector<GlyphCode>{{0x0102, 2}, {0x03, 1}}));
  font.codespace.kind = CodeSpace::Kind::Ranges;
  EXPECT_EQ(font.glyph_ids("ab"), (std::vector<GlyphCode>{{'a', 1}, {'b', 1}}));  // no ranges: one byte
  // Ranges are compared byte by byte: 81 FD is outside 8140-9FFC although 0x81FD is between them.
  font.codespace.ranges = {{std::string("\x00", 1), "\x80", 1}, {"\x81\x40", "\x9F\xFC", 2}};
  EXPECT_EQ(font.glyph_ids("\x41\x81\x40\x81\x7F\x81\xFD\x81"),
            (std::vector<GlyphCode>{{0x41, 1}, {0x8140, 2}, {0x817F, 2}, {0x81, 1}, {0xFD, 1}, {0x81, 1}}));
  // Six-byte codes keep their last four bytes.
  font.codespace.ranges = {{std::string(6, '\x00'), std::string(6, '\xFF'), 6}};
  EXPECT_EQ(font.glyph_ids("\x01\x02\x03\x04\x05\x06\x07"),
            (std::vector<GlyphCode>{{0x03040506, 6}, {0x07, 1}}));
}

TEST(RecordUsedChars, SmallestCodeAndWholeText) {
  LoadedFont font = cid_font("beginbfchar <0024> <0041> <0030> <0041> endbfchar beginbfrange <0010> <0020> <0041> endbfrange");
  // The ranges give code 0x10 for A (0x24 and 0x30 are later singles that still read A).
  font.char_codes = {{U'A', 0x24}};
  EXPECT_EQ(font.record_used_chars("A"), std::string("\x00\x10", 2));
  EXPECT_EQ(font.record_used_chars("AB"), std::string("\x00\x10\x00\x11", 4));
  EXPECT_EQ(font.record_used_chars("AZ"), std::nullopt);  // Z would be 0x29, past the range
  EXPECT_EQ(font.record_used_chars(""), "");
}

TEST(RecordUsedChars, SurrogatePairRanges) {
  const LoadedFont font = cid_font("beginbfrange <0100> <0110> <D83DDE00> endbfrange");
  EXPECT_EQ(font.record_used_chars("\U0001F605"), std::string("\x01\x05", 2));
  EXPECT_EQ(font.record_used_chars("\U0001F620"), std::nullopt);  // offset 0x20 is past the range
  EXPECT_EQ(font.record_used_chars("\U0001F405"), std::nullopt);  // another high surrogate
  EXPECT_EQ(font.record_used_chars("\u0105"), std::nullopt);
}

TEST(RecordUsedChars, ReplacementCharacterCandidates) {
  // Unit 0xD7FE + k is a surrogate from k = 2: those codes read U+FFFD.
  LoadedFont font = cid_font("beginbfrange <0100> <0110> <D7FE> endbfrange");
  EXPECT_EQ(font.record_used_chars("\uFFFD"), std::string("\x01\x02", 2));
  // The first candidate the font can show: a W array that lists CIDs 0x104 and up.
  font.is_subset = true;
  font.w_ranges = {{0x104, 0x200, 500}};
  font.w_range_index = IntervalIndex::build(std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0x104, 0x200}},
                                            IntervalIndex::Winner::Earliest);
  EXPECT_EQ(font.record_used_chars("\uFFFD"), std::string("\x01\x04", 2));
  // A range whose units wrap past 0xFFFF into nothing special, but hits 0xFFFD.
  const LoadedFont wrap = cid_font("beginbfrange <0000> <0004> <FFFB> endbfrange");
  EXPECT_EQ(wrap.record_used_chars("\uFFFD"), std::string("\x00\x02", 2));
}

TEST(RecordUsedChars, CodeLengthPicksTheLastBytes) {
  LoadedFont font = LoadedFont::standard_helvetica();
  EXPECT_EQ(font.record_used_chars("A"), "A");
  font.code_length = 0;
  EXPECT_EQ(font.record_used_chars("A"), "A");
  font.code_length = 3;
  EXPECT_EQ(font.record_used_chars("A"), std::string("\x00\x00\x41", 3));
  font.code_length = 9;
  EXPECT_EQ(font.record_used_chars("A"), std::string("\x00\x00\x00\x41", 4));
}

TEST(RecordUsedChars, ManyRangesStayBounded) {
  // Every range misses every character: the scan stops at its step budget.
  LoadedFont font = cid_font("");
  for (std::uint32_t i = 0; i < 200'000; ++i) font.unicode.ranges.push_back({{0x4E00}, i * 2 + 2, i * 2 + 3, i + 1});
  font.unicode.rebuild_indexes();
  std::string text;
  for (char32_t c = 0x3041; c < 0x3041 + 400; ++c) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  text += "\uFFFD";
  EXPECT_EQ(font.record_used_chars(text), std::nullopt);
}

TEST(CanEncode, Type0Rules) {
  LoadedFont font = cid_font("beginbfchar <0000> <0041> <0005> <0042> <0006> <0043> <0100> <0044> endbfchar");
  EXPECT_FALSE(font.can_encode(0, U'A'));  // CID 0
  EXPECT_TRUE(font.can_encode(5, U'B'));
  EXPECT_FALSE(font.can_encode(5, U'C'));
  font.is_subset = true;
  EXPECT_FALSE(font.can_encode(5, U'B'));  // subset, no presence data, no DW
  font.has_default_width = true;
  EXPECT_TRUE(font.can_encode(5, U'B'));
  font.glyph_present = {std::uint64_t{1} << 6};
  EXPECT_FALSE(font.can_encode(5, U'B'));
  EXPECT_TRUE(font.can_encode(6, U'C'));
  EXPECT_FALSE(font.can_encode(0x100, U'D'));  // beyond the bit set
  font.w_singles[5] = 0;
  EXPECT_TRUE(font.can_encode(5, U'B'));  // listed in W
  // CID ranges: the CID of a covered code, none for an uncovered one.
  font.cid_ranges = {{0x100, 0x1FF, 6}};
  font.cid_range_index = IntervalIndex::build(std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0x100, 0x1FF}},
                                              IntervalIndex::Winner::Earliest);
  EXPECT_TRUE(font.can_encode(0x100, U'D'));  // CID 6
  EXPECT_FALSE(font.can_encode(6, U'C'));     // not covered
  EXPECT_DOUBLE_EQ(font.advance_width(6), 1.0);
}

TEST(AdvanceWidth, CidSaturatesAndUsesGlyphScale) {
  LoadedFont font = cid_font("");
  font.cid_ranges = {{0x10, 0x20, 0xFFFFFFF0}};
  font.cid_range_index = IntervalIndex::build(std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0x10, 0x20}},
                                              IntervalIndex::Winner::Earliest);
  font.w_singles[0xFFFFFFFF] = 250;
  font.w_singles[0] = 100;
  EXPECT_DOUBLE_EQ(font.advance_width(0x20), 0.25);  // 0xFFFFFFF0 + 0x10 saturates
  EXPECT_DOUBLE_EQ(font.advance_width(0x05), 0.1);   // not covered: CID 0
  font.glyph_scale = 0.002;
  EXPECT_DOUBLE_EQ(font.advance_width(0x05), 0.2);
}

}  // namespace
}  // namespace quill::fonts
