#include "render/span_repeats.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "render/limits.hpp"
#include "render/text_order.hpp"
#include "text/unicode_text.hpp"

namespace quill::render {
namespace {

std::int64_t cell_of(float v) {
  const double c = std::floor(static_cast<double>(v * (1.0f / span_repeat_cell)));
  if (std::isnan(c)) return 0;
  if (c >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (c <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(c);
}

struct Cell {
  std::int64_t x;
  std::int64_t y;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct CellHash {
  std::size_t operator()(const Cell& c) const noexcept {
    const auto h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(c.y);
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
};

struct Repeat {
  std::size_t first;
  std::size_t end;
  std::size_t span;
};

float tolerance_of(const Rect& r) { return 0.2f * total_max(r[3] - r[1], 0.1f); }

}  // namespace

void replace_span_repeats(std::vector<TextGlyph>& glyphs, const std::vector<ActualTextSpan>& spans) {
  if (spans.empty()) return;
  const std::size_t n = glyphs.size();
  std::vector<bool> taken(n, false);
  for (const ActualTextSpan& span : spans) {
    if (span.replaced && span.glyph_index < n) taken[span.glyph_index] = true;
  }
  std::unordered_map<Cell, std::vector<std::size_t>, CellHash> grid;
  for (std::size_t i = 0; i < n; ++i) {
    if (!taken[i]) grid[Cell{cell_of(glyphs[i].bounds[0]), cell_of(glyphs[i].bounds[1])}].push_back(i);
  }

  std::vector<Repeat> repeats;
  std::uint64_t budget = span_repeat_budget;
  bool stopped = false;
  for (std::size_t s = 0; s < spans.size() && !stopped; ++s) {
    const std::vector<SpanPiece>& pieces = spans[s].pieces;
    if (pieces.empty()) continue;
    const std::uint64_t k = pieces.size();
    const Rect& p = pieces.front().bounds;
    const float t = tolerance_of(p);
    const std::int64_t x_from = cell_of(p[0] - t), x_to = cell_of(p[0] + t);
    const std::int64_t y_from = cell_of(p[1] - t), y_to = cell_of(p[1] + t);
    const double cells = (static_cast<double>(x_to) - static_cast<double>(x_from) + 1) *
                         (static_cast<double>(y_to) - static_cast<double>(y_from) + 1);
    if (!(cells <= static_cast<double>(max_span_repeat_cells))) continue;
    // At most max_span_repeat_cells cells, so the spans fit in 64 bits.
    const auto columns = static_cast<std::uint64_t>(x_to) - static_cast<std::uint64_t>(x_from) + 1;
    const auto rows = static_cast<std::uint64_t>(y_to) - static_cast<std::uint64_t>(y_from) + 1;
    for (std::uint64_t cx = 0; cx < columns && !stopped; ++cx) {
      for (std::uint64_t cy = 0; cy < rows && !stopped; ++cy) {
        if (budget == 0) {
          stopped = true;
          break;
        }
        --budget;
        const Cell cell{static_cast<std::int64_t>(static_cast<std::uint64_t>(x_from) + cx),
                        static_cast<std::int64_t>(static_cast<std::uint64_t>(y_from) + cy)};
        const auto found = grid.find(cell);
        if (found == grid.end()) continue;
        for (std::size_t j : found->second) {
          if (budget <= 2 * k) {
            stopped = true;
            break;
          }
          budget -= 2 * k + 1;
          if (j + k > n) continue;
          bool match = true;
          for (std::size_t m = 0; m < k && match; ++m) {
            const TextGlyph& g = glyphs[j + m];
            const SpanPiece& piece = pieces[m];
            const float tolerance = tolerance_of(piece.bounds);
            match = !taken[j + m] && g.text == piece.text && std::fabs(g.bounds[0] - piece.bounds[0]) < tolerance &&
                    std::fabs(g.bounds[1] - piece.bounds[1]) < tolerance;
          }
          if (!match) continue;
          for (std::size_t m = 0; m < k; ++m) taken[j + m] = true;
          repeats.push_back(Repeat{j, j + static_cast<std::size_t>(k), s});
        }
      }
    }
  }
  if (repeats.empty()) return;

  std::stable_sort(repeats.begin(), repeats.end(), [](const Repeat& a, const Repeat& b) { return a.first < b.first; });
  std::vector<TextGlyph> rebuilt;
  rebuilt.reserve(n);
  std::size_t r = 0;
  for (std::size_t i = 0; i < n;) {
    if (r < repeats.size() && repeats[r].first == i) {
      const Repeat& repeat = repeats[r++];
      const std::string& text = spans[repeat.span].text;
      if (unicode::has_printable(text)) {
        std::span<const TextGlyph> copy(glyphs.data() + repeat.first, repeat.end - repeat.first);
        if (auto combined = combine_glyphs(copy, text)) {
          rebuilt.push_back(std::move(*combined));
        } else {
          for (std::size_t m = repeat.first; m < repeat.end; ++m) rebuilt.push_back(std::move(glyphs[m]));
        }
      }
      i = repeat.end;
      continue;
    }
    rebuilt.push_back(std::move(glyphs[i++]));
  }
  glyphs = std::move(rebuilt);
}

}  // namespace quill::render
