#include "fonts/encoding_cmap.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "fonts/limits.hpp"

namespace quill::fonts {
namespace {

TEST(EncodingCmap, CodespaceAndCidRanges) {
  const auto cmap = parse_encoding_cmap(
      "%!PS-Adobe-3.0 Resource-CMap\n/CIDInit /ProcSet findresource begin\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> def\n"
      "3 begincodespacerange <8140> <9FFC> <00> <80> <A0> <DF> <0000> <00> endcodespacerange\n"
      "2 begincidrange <20> <7E> 1 <8140> <817E> 633 endcidrange\n"
      "2 begincidchar <A0> 500 <8181> 700 endcidchar\n"
      "1 begincidrange <30> <39> 9000 <0000> <00> x endcidrange\n"
      "endcmap\n");
  const std::vector<CodespaceRange> codespace = {
      {"\x00", "\x80", 1}, {"\xA0", "\xDF", 1}, {"\x81\x40", "\x9F\xFC", 2}};
  ASSERT_EQ(cmap.codespace.size(), 3u);
  EXPECT_EQ(cmap.codespace[0].low, std::string("\x00", 1));
  EXPECT_EQ(cmap.codespace[0].high, "\x80");
  EXPECT_EQ(cmap.codespace[1], codespace[1]);
  EXPECT_EQ(cmap.codespace[2], codespace[2]);
  const std::vector<CidRange> cids = {{0x20, 0x7E, 1}, {0x8140, 0x817E, 633}, {0xA0, 0xA0, 500},
                                      {0x8181, 0x8181, 700}, {0x30, 0x39, 9000}};
  EXPECT_EQ(cmap.cid_ranges, cids);
  // Overlapping entries: the first one listed decides.
  EXPECT_EQ(cmap.cid_range_index.find(0x35), 0u);
  EXPECT_EQ(cmap.cid_range_index.find(0x8181), 3u);
  EXPECT_EQ(cmap.cid_range_index.find(0x1F), std::nullopt);
}

TEST(EncodingCmap, MalformedGroupsAreSkipped) {
  const auto cmap = parse_encoding_cmap(
      "begincodespacerange <00> <0000> <01> endcodespacerange "
      "begincidrange <20> <30> -1 <20> <30> 99999999999 <40> <41> 5 endcidrange "
      "begincidchar <50> (x) <51> 7 <52> endcidchar");
  EXPECT_TRUE(cmap.codespace.empty());
  const std::vector<CidRange> cids = {{0x40, 0x41, 5}, {0x51, 0x51, 7}};
  EXPECT_EQ(cmap.cid_ranges, cids);
  EXPECT_TRUE(parse_encoding_cmap("").cid_ranges.empty());
  EXPECT_TRUE(parse_encoding_cmap("begincidrange <01> <02>").cid_ranges.empty());
}

TEST(EncodingCmap, EntryCountsAreBounded) {
  std::string text = "begincodespacerange\n";
  for (int i = 0; i < 70'000; ++i) text += "<00> <FF>\n";
  text += "endcodespacerange begincidchar\n";
  for (int i = 0; i < 70'000; ++i) text += fmt::format("<{:04X}> {}\n", i, i);
  text += "endcidchar";
  const auto cmap = parse_encoding_cmap(text);
  EXPECT_EQ(cmap.codespace.size(), max_codespace_ranges);
  EXPECT_EQ(cmap.cid_ranges.size(), max_cid_entries);
  EXPECT_EQ(cmap.cid_range_index.find(65535), 65535u);
  EXPECT_EQ(cmap.cid_range_index.find(65536), std::nullopt);
}

}  // namespace
}  // namespace quill::fonts
