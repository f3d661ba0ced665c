#include "render/repeated_runs.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <string>
#include <vector>

using namespace quill;

namespace {

// Lines of two glyphs "ab", height 10, one per entry of `origins`.
struct Lines {
  std::vector<render::TextWord> glyphs;
  std::vector<std::size_t> kept;

  explicit Lines(const std::vector<std::pair<float, float>>& origins, const std::string& text = "ab") {
    for (const auto& [x, y] : origins) {
      float left = x;
      for (char c : text) {
        render::TextWord w;
        w.text = std::string(1, c);
        w.bounds = {left, y, left + 6, y + 10};
        glyphs.push_back(w);
        left += 6;
      }
    }
    kept.resize(glyphs.size());
    std::iota(kept.begin(), kept.end(), 0);
  }
};

TEST(RepeatedRuns, ALineDrawnTwiceCloseByIsARepeat) {
  // Shifted by a tenth of its height: dropped. By half its height: kept.
  Lines tenth({{100, 100}, {101, 101}});
  render::RepeatedRuns a(tenth.glyphs, tenth.kept);
  EXPECT_FALSE(a.check_and_file(0, 2, 10));
  EXPECT_TRUE(a.check_and_file(2, 4, 10));

  Lines half({{100, 100}, {105, 105}});
  render::RepeatedRuns b(half.glyphs, half.kept);
  EXPECT_FALSE(b.check_and_file(0, 2, 10));
  EXPECT_FALSE(b.check_and_file(2, 4, 10));

  // Another text in the same place is not a repeat.
  Lines ab({{100, 100}});
  Lines cd({{100, 100}}, "cd");
  std::vector<render::TextWord> both = ab.glyphs;
  both.insert(both.end(), cd.glyphs.begin(), cd.glyphs.end());
  std::vector<std::size_t> kept = {0, 1, 2, 3};
  render::RepeatedRuns c(both, kept);
  EXPECT_FALSE(c.check_and_file(0, 2, 10));
  EXPECT_FALSE(c.check_and_file(2, 4, 10));
}

TEST(RepeatedRuns, KeysHashTextLengthsAndSaturateTheirCells) {
  Lines one({{10, 20}});
  render::RepeatedRuns runs(one.glyphs, one.kept);
  const render::LineKey key = runs.key(0, 2, 10);
  EXPECT_EQ(key.column, 5);  // 10 / (0.2 x 10)
  EXPECT_EQ(key.row, 10);
  // FNV-1a over (1 as eight bytes, "a", 1 as eight bytes, "b").
  std::uint64_t h = 14695981039346656037ull;
  for (const char* part : {"a", "b"}) {
    const unsigned char bytes[9] = {1, 0, 0, 0, 0, 0, 0, 0, static_cast<unsigned char>(part[0])};
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
  }
  EXPECT_EQ(key.hash, h);

  Lines far({{1e30f, -1e30f}});
  far.glyphs[0].bounds[1] = -1e30f;
  render::RepeatedRuns extreme(far.glyphs, far.kept);
  const render::LineKey big = extreme.key(0, 2, 10);
  EXPECT_EQ(big.column, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(big.row, std::numeric_limits<std::int32_t>::min());
  // Probing beyond the limits saturates instead of wrapping.
  std::uint32_t budget = 32;
  EXPECT_FALSE(extreme.probe(big, 0, 2, 1, -1, budget));
  Lines nan({{0, 0}});
  nan.glyphs[0].bounds[0] = std::numeric_limits<float>::quiet_NaN();
  render::RepeatedRuns none(nan.glyphs, nan.kept);
  EXPECT_EQ(none.key(0, 2, 10).column, 0);
}

TEST(RepeatedRuns, ThirtyTwoCandidatesAtMost) {
  // 40 lines "ab" filed under one key: the 'a's in one place, the 'b's 3
  // points apart, so none repeats another. The tested line repeats only the
  // oldest, which lies beyond the newest 32 and is never compared.
  Lines lines({});
  const auto add_line = [&](float b_x) {
    for (auto [text, x] : {std::pair{"a", 100.0f}, std::pair{"b", b_x}}) {
      render::TextWord w;
      w.text = text;
      w.bounds = {x, 100, x + 6, 110};
      lines.glyphs.push_back(w);
    }
  };
  for (int k = 0; k < 40; ++k) add_line(106.0f + 3.0f * static_cast<float>(k));
  add_line(106.0f);
  lines.kept.resize(lines.glyphs.size());
  std::iota(lines.kept.begin(), lines.kept.end(), 0);
  render::RepeatedRuns runs(lines.glyphs, lines.kept);
  for (std::size_t k = 0; k < 40; ++k) EXPECT_FALSE(runs.check_and_file(2 * k, 2 * k + 2, 10)) << k;
  EXPECT_FALSE(runs.check_and_file(80, 82, 10));

  // With only 30 lines filed after the oldest, the oldest is reached.
  Lines fewer({});
  lines.glyphs.swap(fewer.glyphs);
  for (int k = 0; k < 31; ++k) add_line(106.0f + 3.0f * static_cast<float>(k));
  add_line(106.0f);
  lines.kept.resize(lines.glyphs.size());
  std::iota(lines.kept.begin(), lines.kept.end(), 0);
  render::RepeatedRuns near(lines.glyphs, lines.kept);
  for (std::size_t k = 0; k < 31; ++k) EXPECT_FALSE(near.check_and_file(2 * k, 2 * k + 2, 10));
  EXPECT_TRUE(near.check_and_file(62, 64, 10));
}

}  // namespace
