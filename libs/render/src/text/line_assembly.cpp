#include "render/line_assembly.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "text/first_pair_merge.hpp"
#include "render/limits.hpp"
#include "render/line_order.hpp"
#include "render/repeated_runs.hpp"
#include "render/text_order.hpp"

namespace quill::render {
namespace {

using Range = std::pair<std::size_t, std::size_t>;

struct LineRun {
  std::size_t first = 0;  // kept positions [first, end)
  std::size_t end = 0;
  std::vector<Range> extra;  // ranges merged into this run, in merge order
  Rect box{};
  float height = 0;  // the largest glyph height
  float span = 0;    // while building: the farthest glyph edge from the first glyph's left edge
};

struct Block {
  std::vector<std::size_t> runs;  // in joining order
  Rect box{};
};

void unite(Rect& box, const Rect& add) {
  box[0] = total_min(box[0], add[0]);
  box[1] = total_min(box[1], add[1]);
  box[2] = total_max(box[2], add[2]);
  box[3] = total_max(box[3], add[3]);
}

class Assembly {
 public:
  explicit Assembly(std::span<const TextWord> glyphs) : glyphs_(glyphs) {}

  TextLayout run() {
    drop_overprinted_glyphs();
    build_line_runs();
    drop_repeated_runs();
    merge_runs();
    std::stable_sort(runs_.begin(), runs_.end(),
                     [](const LineRun& a, const LineRun& b) { return total_less(a.box[1], b.box[1]); });
    build_blocks();
    return lines_out(block_order());
  }

 private:
  const Rect& box(std::size_t p) const { return glyphs_[kept_[p]].bounds; }
  const std::string& text(std::size_t p) const { return glyphs_[kept_[p]].text; }
  float width_of(std::size_t p) const { return box(p)[2] - box(p)[0]; }
  float height_of(std::size_t p) const { return total_max(box(p)[3] - box(p)[1], 0.1f); }
  float centre_of(std::size_t p) const { return (box(p)[1] + box(p)[3]) * 0.5f; }

  // 1. A glyph printed again at almost the same place among the four before it.
  void drop_overprinted_glyphs() {
    const std::size_t n = glyphs_.size();
    std::vector<bool> dropped(n, false);
    for (std::size_t i = 1; i < n; ++i) {
      const Rect& bi = glyphs_[i].bounds;
      const float t = 0.2f * total_max(bi[3] - bi[1], 0.1f);
      const float w = bi[2] - bi[0];
      const float s = w > 0 ? total_min(0.5f * w, t) : t;
      for (std::size_t back = 1; back <= 4 && back <= i; ++back) {
        const std::size_t j = i - back;
        if (dropped[j]) continue;
        const Rect& bj = glyphs_[j].bounds;
        if (glyphs_[j].text == glyphs_[i].text && std::fabs(bi[0] - bj[0]) < s && std::fabs(bi[1] - bj[1]) < t) {
          dropped[i] = true;
          break;
        }
      }
    }
    kept_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (!dropped[i]) kept_.push_back(i);
    }
  }

  // The same text at nearly the same place: both x0 and y0 within a fifth of
  // `height`.
  bool same_print(std::size_t a, std::size_t b, float height) const {
    return text(a) == text(b) && std::fabs(box(a)[0] - box(b)[0]) < 0.2f * height &&
           std::fabs(box(a)[1] - box(b)[1]) < 0.2f * height;
  }

  // A run restarts where its own first glyphs are printed again over
  // themselves, so that the repetition becomes a run of its own.
  bool restarts_at(const LineRun& run, std::size_t p) const {
    const std::size_t f = run.first;
    const std::size_t count = kept_.size();
    if (!same_print(f, p, height_of(p))) return false;
    if (!(std::isfinite(run.span) && run.span > height_of(f))) return false;
    if (p + 2 >= count || f + 2 >= count) return false;
    return same_print(f + 1, p + 1, height_of(p + 1)) && same_print(f + 2, p + 2, height_of(p + 2));
  }

  // 2. Runs of neighbouring glyphs along one line.
  void build_line_runs() {
    for (std::size_t p = 0; p < kept_.size(); ++p) {
      if (!runs_.empty()) {
        LineRun& run = runs_.back();
        const std::size_t q = run.end - 1;
        const float m = total_min(height_of(q), height_of(p));
        const float big = total_max(height_of(q), height_of(p));
        const float gap = box(p)[0] - box(q)[2];
        const float shift = std::fabs(centre_of(p) - centre_of(q));
        const bool level = std::fabs(gap) < m ? shift < 0.5f * big : shift < 0.5f * m;
        if (gap < 3 * m && level && box(p)[0] > box(q)[0] - 2 * m && !restarts_at(run, p)) {
          run.end = p + 1;
          unite(run.box, box(p));
          run.height = total_max(run.height, height_of(p));
          const float left = box(run.first)[0];
          run.span = total_max(run.span, total_max(std::fabs(box(p)[0] - left), std::fabs(box(p)[2] - left)));
          continue;
        }
      }
      runs_.push_back(LineRun{p, p + 1, {}, box(p), height_of(p), 0.0f});
    }
  }

  // 3. A run of two or more glyphs that repeats an earlier run.
  void drop_repeated_runs() {
    RepeatedRuns check(glyphs_, kept_);
    std::vector<LineRun> survivors;
    survivors.reserve(runs_.size());
    for (LineRun& run : runs_) {
      if (run.end - run.first >= 2 && check.check_and_file(run.first, run.end, run.height)) continue;
      survivors.push_back(std::move(run));
    }
    runs_ = std::move(survivors);
  }

  bool mergeable(std::size_t i, std::size_t j) const {
    const LineRun& a = runs_[i];
    const LineRun& b = runs_[j];
    const float m = total_min(a.height, b.height);
    const float ca = (a.box[1] + a.box[3]) * 0.5f;
    const float cb = (b.box[1] + b.box[3]) * 0.5f;
    return std::fabs(ca - cb) < 0.3f * m && std::fabs(a.height / b.height - 1.0f) < 0.35f &&
           total_max(a.box[0] - b.box[2], b.box[0] - a.box[2]) < 1.2f * m;
  }

  // 4. Runs on one line merge, first pair first, until no pair merges.
  void merge_runs() {
    merge_first_pairs([&] { return runs_.size(); }, [&](std::size_t i, std::size_t j) { return mergeable(i, j); },
                      [&](std::size_t i, std::size_t j) {
                        LineRun& keep = runs_[i];
                        const LineRun& gone = runs_[j];
                        unite(keep.box, gone.box);
                        keep.height = total_max(keep.height, gone.height);
                        keep.extra.push_back(Range{gone.first, gone.end});
                        keep.extra.insert(keep.extra.end(), gone.extra.begin(), gone.extra.end());
                        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(j));
                      },
                      budget_);
  }

  // 6. Blocks: runs that follow each other closely, overlap horizontally and
  // have similar heights.
  void build_blocks() {
    for (std::size_t r = 0; r < runs_.size(); ++r) {
      const LineRun& run = runs_[r];
      bool joined = false;
      for (Block& block : blocks_) {
        if (budget_ == 0) break;  // past the budget a run opens a block of its own
        --budget_;
        const LineRun& last = runs_[block.runs.back()];
        const float gap = run.box[1] - last.box[3];
        const float overlap = total_min(run.box[2], block.box[2]) - total_max(run.box[0], block.box[0]);
        const float narrower = total_min(run.box[2] - run.box[0], block.box[2] - block.box[0]);
        if (gap > -0.5f * last.height && gap < 1.1f * total_max(last.height, run.height) &&
            overlap > 0.3f * total_max(1.0f, narrower) && std::fabs(last.height / run.height - 1.0f) < 0.6f) {
          block.runs.push_back(r);
          unite(block.box, run.box);
          joined = true;
          break;
        }
      }
      if (!joined) blocks_.push_back(Block{{r}, run.box});
    }
  }

  // 7. Topmost block first, but a block beside it on its left goes before it.
  std::vector<std::size_t> block_order() const {
    std::vector<std::size_t> waiting(blocks_.size());
    for (std::size_t b = 0; b < waiting.size(); ++b) waiting[b] = b;
    std::vector<std::size_t> placed;
    placed.reserve(blocks_.size());
    std::uint64_t budget = budget_;
    while (!waiting.empty()) {
      if (budget < 2 * waiting.size()) {
        // Past the budget the blocks left are read top to bottom.
        std::stable_sort(waiting.begin(), waiting.end(), [&](std::size_t a, std::size_t b) {
          return total_less(blocks_[a].box[1], blocks_[b].box[1]);
        });
        placed.insert(placed.end(), waiting.begin(), waiting.end());
        break;
      }
      budget -= 2 * waiting.size();
      std::size_t top = 0;
      for (std::size_t k = 1; k < waiting.size(); ++k) {
        if (total_less(blocks_[waiting[k]].box[1], blocks_[waiting[top]].box[1])) top = k;
      }
      const Rect& t = blocks_[waiting[top]].box;
      std::optional<std::size_t> left;
      for (std::size_t k = 0; k < waiting.size(); ++k) {
        const Rect& c = blocks_[waiting[k]].box;
        const float overlap = total_min(t[3], c[3]) - total_max(t[1], c[1]);
        if (c[2] <= t[0] + 1 && overlap > 0.5f * total_min(t[3] - t[1], c[3] - c[1])) {
          if (!left || total_less(c[0], blocks_[waiting[*left]].box[0])) left = k;
        }
      }
      const std::size_t next = left.value_or(top);
      placed.push_back(waiting[next]);
      waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(next));
    }
    return placed;
  }

  // 8. Each run is one line, its glyphs ordered with their word spaces.
  TextLayout lines_out(const std::vector<std::size_t>& order) const {
    TextLayout layout;
    layout.order.reserve(kept_.size());
    layout.word_line.reserve(kept_.size());
    layout.space_before.reserve(kept_.size());
    std::uint32_t line = 0;
    std::vector<Range> ranges;
    for (std::size_t b : order) {
      for (std::size_t r : blocks_[b].runs) {
        const LineRun& run = runs_[r];
        ranges.assign(1, Range{run.first, run.end});
        ranges.insert(ranges.end(), run.extra.begin(), run.extra.end());
        const LineOrder ordered = order_line(glyphs_, kept_, ranges, run.height);
        for (std::size_t e = 0; e < ordered.order.size(); ++e) {
          layout.order.push_back(kept_[ordered.order[e]]);
          layout.word_line.push_back(line);
          layout.space_before.push_back(ordered.space_before[e]);
        }
        if (line != std::numeric_limits<std::uint32_t>::max()) ++line;
      }
    }
    return layout;
  }

  std::span<const TextWord> glyphs_;
  std::vector<std::size_t> kept_;
  std::vector<LineRun> runs_;
  std::vector<Block> blocks_;
  // Pair tests left for merging, blocks and block order.
  std::uint64_t budget_ = max_layout_pair_tests;
};

}  // namespace

TextLayout assemble_text_layout(std::span<const TextWord> glyphs) {
  if (glyphs.empty()) return {};
  return Assembly(glyphs).run();
}

}  // namespace quill::render
