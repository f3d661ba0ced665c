#include "fonts/to_unicode.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "fonts/limits.hpp"

namespace quill::fonts {
namespace {

UnicodeMap parse(std::string_view text) {
  UnicodeMap map;
  parse_to_unicode(text, map);
  return map;
}

std::string text(const UnicodeMap& map, std::uint32_t code) { return map.lookup(code).value_or("<none>"); }

TEST(ToUnicode, BfcharAndBfrange) {
  const auto map = parse(
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "1 begincodespacerange <00> <FF> endcodespacerange\n"
      "3 beginbfchar <01> <0041> <002> <0042> <03> <00660066> endbfchar\n"
      "2 beginbfrange <20> <7E> <0041> <80> <82> [<0061> (x) <0063> <0064>] endbfrange\n"
      "1 beginbfrange <01000000> <01000002> <D83DDE00> endbfrange\n"
      "endcmap CMapName currentdict /CMap defineresource pop end end\n");
  EXPECT_EQ(text(map, 1), "A");
  EXPECT_EQ(text(map, 2), "<none>");  // a three-digit code is invalid, the pair skipped
  EXPECT_EQ(text(map, 3), "ff");
  EXPECT_EQ(text(map, 0x20), "A");
  EXPECT_EQ(text(map, 0x21), "B");
  EXPECT_EQ(text(map, 0x7E), "\u009F");
  EXPECT_EQ(text(map, 0x7F), "<none>");
  EXPECT_EQ(text(map, 0x80), "a");
  EXPECT_EQ(text(map, 0x81), "<none>");  // not a hex string: skipped but takes its code
  EXPECT_EQ(text(map, 0x82), "c");
  EXPECT_EQ(text(map, 0x83), "<none>");  // the excess element is ignored
  // Codes above 0xFFFF go through the interval index.
  EXPECT_EQ(text(map, 0x01000001), "\U0001F601");
  EXPECT_EQ(text(map, 0x01000003), "<none>");
}

TEST(ToUnicode, SurrogatePairRangeIncreasesTheLastUnit) {
  const auto map = parse("beginbfrange <01> <03> <D83DDE00> endbfrange");
  EXPECT_EQ(text(map, 1), "\U0001F600");
  EXPECT_EQ(text(map, 2), "\U0001F601");
}

TEST(ToUnicode, LaterDefinitionWins) {
  const auto single_after = parse(
      "beginbfrange <00> <0F> <0041> endbfrange beginbfchar <05> <007A> endbfchar");
  EXPECT_EQ(text(single_after, 5), "z");
  EXPECT_EQ(text(single_after, 6), "G");
  const auto single_before = parse(
      "beginbfchar <05> <007A> endbfchar beginbfrange <00> <0F> <0041> endbfrange");
  EXPECT_EQ(text(single_before, 5), "F");
  // Overlapping ranges: the later one.
  const auto ranges = parse("beginbfrange <00> <0F> <0041> <05> <06> <0061> endbfrange");
  EXPECT_EQ(text(ranges, 4), "E");
  EXPECT_EQ(text(ranges, 5), "a");
  EXPECT_EQ(text(ranges, 7), "H");
  // A repeated bfchar replaces the earlier one.
  EXPECT_EQ(text(parse("beginbfchar <05> <0041> <05> <0042> endbfchar"), 5), "B");
  // Above 0xFFFF the same rule holds.
  const auto high = parse(
      "beginbfchar <00010005> <007A> endbfchar beginbfrange <00010000> <0001000F> <0041> endbfrange");
  EXPECT_EQ(text(high, 0x10005), "F");
}

TEST(ToUnicode, RangeLimits) {
  // A string destination spanning 65,536 codes or more is ignored; an array is read element by element.
  const auto wide = parse(
      "beginbfrange <00000000> <00010000> <0041> <00010000> <FFFFFFFF> <0041> "
      "<00020000> <FFFFFFFF> [<0061> <0062>] endbfrange");
  EXPECT_TRUE(wide.ranges.empty());
  EXPECT_EQ(text(wide, 0), "<none>");
  EXPECT_EQ(text(wide, 0x20001), "b");
  EXPECT_EQ(text(wide, 0x20002), "<none>");
  // Exactly 65,535 codes apart is still a range.
  EXPECT_EQ(text(parse("beginbfrange <0000> <FFFE> <0000> endbfrange"), 0x41), "A");
  // High below low: the destination and array elements are ignored.
  const auto reversed = parse("beginbfrange <10> <05> <0041> <20> <1F> [<0041>] endbfrange");
  EXPECT_TRUE(reversed.ranges.empty());
  EXPECT_TRUE(reversed.singles.empty());
  // Low equal to high is a single.
  const auto one = parse("beginbfrange <10> <10> <0041> endbfrange");
  EXPECT_TRUE(one.ranges.empty());
  EXPECT_EQ(text(one, 0x10), "A");
}

TEST(ToUnicode, MalformedInputKeepsWhatWasRead) {
  // A bad bound ends the bfrange section; its remaining groups are skipped.
  const auto bad = parse(
      "beginbfrange <01> <02> <0041> (x) <04> <0061> <05> <06> <0062> endbfrange "
      "beginbfchar <09> <0043> endbfchar");
  EXPECT_EQ(text(bad, 1), "A");
  EXPECT_EQ(text(bad, 5), "<none>");
  EXPECT_EQ(text(bad, 9), "C");
  // Truncated data and a partial group.
  const auto cut = parse("beginbfchar <01> <0041> <02>");
  EXPECT_EQ(text(cut, 1), "A");
  EXPECT_EQ(text(cut, 2), "<none>");
  EXPECT_EQ(text(parse("beginbfchar <01> endbfchar <02> <0042>"), 1), "<none>");
  // Odd destination bytes and unpaired surrogates.
  const auto odd = parse("beginbfchar <01> <004100> <02> <D800> <03> <D8000041> <04> <DC00D83D> endbfchar");
  EXPECT_EQ(text(odd, 1), std::string("A\0", 2));
  EXPECT_EQ(text(odd, 2), "\uFFFD");
  EXPECT_EQ(text(odd, 3), "\uFFFDA");
  EXPECT_EQ(text(odd, 4), "\uFFFD\uFFFD");
  // Four-byte codes keep their value, six-byte ones their last four bytes.
  const auto wide = parse("beginbfchar <12345678> <0041> <AABB00000005> <0042> endbfchar");
  EXPECT_EQ(text(wide, 0x12345678), "A");
  EXPECT_EQ(text(wide, 5), "B");
  // Garbage never fails.
  for (std::string_view junk : {"", "beginbfchar", "beginbfrange <01>", "beginbfrange <01> <02> [", ")))(((<<>>]["})
    EXPECT_TRUE(parse(junk).singles.empty()) << junk;
}

TEST(ToUnicode, DestinationsKeepAtMost256Units) {
  std::string long_dest(600, '\x41');
  EXPECT_EQ(utf16be_units(long_dest).size(), 256u);
  EXPECT_EQ(utf16be_units("\x41").size(), 1u);
  EXPECT_EQ(utf16be_units("\x41")[0], 0x4100);
  EXPECT_EQ(utf16be_text(""), "");
}

TEST(ToUnicode, RangeTextForCodesOutsideTheRange) {
  const UnicodeRange range{{0x0041}, 0x10, 0x20, 1};
  EXPECT_EQ(range.text_for(0x05), "A");  // below low reads as low
  EXPECT_EQ(range.text_for(0x12), "C");
  // The last unit wraps at 16 bits.
  EXPECT_EQ((UnicodeRange{{0xFFFF}, 0, 5, 1}.text_for(2)), "\u0001");
  EXPECT_EQ((UnicodeRange{{}, 0, 5, 1}.text_for(2)), "");
}

TEST(ToUnicode, BudgetKeepsTheFirstMillionSingles) {
  std::string cmap = "beginbfchar\n";
  cmap.reserve(40'000'000);
  for (std::uint32_t code = 0; code < 2'000'000; ++code) cmap += fmt::format("<{:06X}> <0041>\n", code);
  cmap += "endbfchar\nbeginbfchar <FFFFFF> <0042> endbfchar\n";
  const auto map = parse(cmap);
  EXPECT_EQ(map.singles.size(), to_unicode_work_budget);
  EXPECT_EQ(text(map, to_unicode_work_budget - 1), "A");
  EXPECT_EQ(text(map, to_unicode_work_budget), "<none>");
  EXPECT_EQ(text(map, 0xFFFFFF), "<none>");
  EXPECT_EQ(map.single_bits.size(), 1024u);
}

TEST(ToUnicode, BudgetChargesRangesTwo) {
  std::string cmap = "beginbfrange\n";
  for (std::uint32_t i = 0; i < 600'000; ++i) cmap += fmt::format("<{:06X}> <{:06X}> <0041>\n", 2 * i, 2 * i + 1);
  cmap += "endbfrange";
  const auto map = parse(cmap);
  EXPECT_EQ(map.ranges.size(), to_unicode_work_budget / 2);
  EXPECT_EQ(map.ranges.back().order, to_unicode_work_budget / 2);
  EXPECT_EQ(map.dense_ranges.size(), 65536u);
}

TEST(ToUnicode, DenseTablesMatchTheIndex) {
  const auto map = parse(
      "beginbfrange <0010> <0020> <0041> <FFF0> <00010010> [<0061>] <FF00> <FFFF> <0030> endbfrange");
  EXPECT_EQ(map.dense_ranges.size(), 65536u);
  EXPECT_EQ(map.dense_ranges[0x0F], no_range);
  EXPECT_EQ(map.dense_ranges[0x10], 0u);
  EXPECT_EQ(map.dense_ranges[0xFFFF], 1u);
  EXPECT_EQ(text(map, 0xFFF0), "\u0120");
  const auto small = parse("beginbfrange <0010> <0020> <0041> endbfrange");
  EXPECT_EQ(small.dense_ranges.size(), 0x21u);
}

TEST(ToUnicode, HostileFullRangeStaysSmall) {
  const auto map = parse("beginbfrange <0000> <FFFFFFFF> <0041> endbfrange");
  EXPECT_TRUE(map.ranges.empty());
  EXPECT_TRUE(map.dense_ranges.empty());
}

TEST(ToUnicode, EncodingTextIsTheLastResort) {
  UnicodeMap map;
  map.encoding_text[0x41] = "A";
  map.encoding_text[0x42] = "B";
  parse_to_unicode("beginbfchar <42> <0062> endbfchar", map);
  EXPECT_EQ(text(map, 0x41), "A");
  EXPECT_EQ(text(map, 0x42), "b");
  EXPECT_EQ(text(map, 0x43), "<none>");
}

TEST(ToUnicode, IdentityText) {
  const std::string identity = identity_to_unicode_cmap();
  EXPECT_TRUE(identity.starts_with("1 begincodespacerange <0000> <FFFF> endcodespacerange\n100 beginbfrange\n"
                                   "<0020> <007E> <0020>\n<00A0> <00FF> <00A0>\n<0100> <01FF> <0100>\n"));
  EXPECT_TRUE(identity.ends_with("<FF00> <FFFF> <FF00>\nendbfrange\n"));
  const auto map = parse(identity);
  EXPECT_EQ(map.ranges.size(), 249u);
  EXPECT_EQ(map.ranges.front().order, 1u);
  EXPECT_EQ(map.ranges.back().order, 249u);
  const struct {
    std::uint32_t code;
    std::optional<std::string> text;
  } cases[] = {{0x1F, std::nullopt}, {0x20, " "},        {0x41, "A"},          {0x7E, "~"},
               {0x7F, std::nullopt}, {0x9F, std::nullopt}, {0xA0, "\u00A0"},   {0x4E2D, "\u4E2D"},
               {0xD7FF, "\uD7FF"},   {0xD800, std::nullopt}, {0xDFFF, std::nullopt}, {0xE000, "\uE000"},
               {0xFFFD, "\uFFFD"},   {0x10000, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(map.lookup(c.code), c.text) << std::hex << c.code;
}

}  // namespace
}  // namespace quill::fonts
