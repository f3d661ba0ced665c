// The check that drops a line run drawn again, glyph for glyph, at nearly the
// same place (fake bold, overprinting). Runs are filed under a key of their
// text and of a grid cell of a fifth of their height; a run is compared with
// the earlier runs of the nine cells around its own, at most 32 comparisons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "render/limits.hpp"
#include "render/page_text.hpp"

namespace quill::render {

struct LineKey {
  std::uint64_t hash = 0;  // FNV-1a over each glyph's text length (8 bytes, little-endian) and bytes
  std::int32_t column = 0;
  std::int32_t row = 0;
  friend bool operator==(const LineKey&, const LineKey&) = default;
};

class RepeatedRuns {
 public:
  // `glyphs[kept[p]]` is the glyph at position p; runs are [first, end)
  // position ranges. Both lists must outlive the check.
  RepeatedRuns(std::span<const TextWord> glyphs, std::span<const std::size_t> kept);

  // The key of a run: its text hash and the cell of its first glyph's x0, y0
  // in units of 0.2 x `height` (saturating; NaN gives 0).
  LineKey key(std::size_t first, std::size_t end, float height) const;

  // True when an earlier filed run repeats [first, end); otherwise the run is
  // filed under its key and false is returned.
  bool check_and_file(std::size_t first, std::size_t end, float height);

  // One probe of the cell (hash, column + dx, row + dy): walks the runs filed
  // there, newest first, while `budget` lasts (one unit per candidate).
  bool probe(const LineKey& key, std::size_t first, std::size_t end, std::int32_t dx, std::int32_t dy,
             std::uint32_t& budget) const;

 private:
  struct KeyHash {
    std::size_t operator()(const LineKey& k) const noexcept;
  };
  struct Filed {
    std::size_t first;
    std::size_t end;
    std::ptrdiff_t older;  // the run filed before it under the same key, -1 for none
  };
  bool repeats(const Filed& candidate, std::size_t first, std::size_t end) const;

  std::span<const TextWord> glyphs_;
  std::span<const std::size_t> kept_;
  std::unordered_map<LineKey, std::size_t, KeyHash> newest_;
  std::vector<Filed> filed_;
};

}  // namespace quill::render
