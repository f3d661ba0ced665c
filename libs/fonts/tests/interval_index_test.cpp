#include "fonts/interval_index.hpp"

#include <gtest/gtest.h>

#include <random>

namespace quill::fonts {
namespace {

using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// What the index must answer, by scanning the list.
std::optional<std::size_t> scan(const Ranges& ranges, std::uint32_t code, IntervalIndex::Winner winner) {
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i].first <= code && code <= ranges[i].second) {
      found = i;
      if (winner == IntervalIndex::Winner::Earliest) break;
    }
  }
  return found;
}

TEST(IntervalIndex, OverlapsFollowTheWinnerRule) {
  const Ranges ranges = {{10, 20}, {15, 30}, {40, 39}, {0xFFFFFFF0, 0xFFFFFFFF}};
  auto earliest = IntervalIndex::build(ranges, IntervalIndex::Winner::Earliest);
  auto latest = IntervalIndex::build(ranges, IntervalIndex::Winner::Latest);
  EXPECT_EQ(earliest.find(9), std::nullopt);
  EXPECT_EQ(earliest.find(15), 0u);
  EXPECT_EQ(latest.find(15), 1u);
  EXPECT_EQ(latest.find(20), 1u);
  EXPECT_EQ(earliest.find(21), 1u);
  EXPECT_EQ(earliest.find(31), std::nullopt);
  EXPECT_EQ(earliest.find(39), std::nullopt);
  EXPECT_EQ(earliest.find(40), std::nullopt);
  EXPECT_EQ(earliest.find(0xFFFFFFFF), 3u);
  EXPECT_FALSE(earliest.segments().back().covered);
  EXPECT_EQ(earliest.segments().back().start, 0x100000000u);
  EXPECT_EQ(IntervalIndex::build({}, IntervalIndex::Winner::Latest).find(0), std::nullopt);
}

TEST(IntervalIndex, SegmentsNeverRepeat) {
  // A range nested in an earlier one changes nothing under the earliest rule.
  auto index = IntervalIndex::build(Ranges{{0, 100}, {10, 20}}, IntervalIndex::Winner::Earliest);
  const std::vector<IntervalIndex::Segment> expected = {{0, true, 0}, {101, false, 0}};
  EXPECT_EQ(index.segments(), expected);
}

TEST(IntervalIndex, AgreesWithAScanOnRandomRanges) {
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    Ranges ranges(rng() % 12);
    for (auto& r : ranges) {
      r.first = rng() % 64;
      r.second = r.first + rng() % 20 - 3;  // some with high below low
    }
    for (auto winner : {IntervalIndex::Winner::Earliest, IntervalIndex::Winner::Latest}) {
      auto index = IntervalIndex::build(ranges, winner);
      for (std::uint32_t code = 0; code < 100; ++code)
        ASSERT_EQ(index.find(code), scan(ranges, code, winner)) << round << " " << code;
    }
  }
}

}  // namespace
}  // namespace quill::fonts
