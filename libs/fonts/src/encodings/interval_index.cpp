#include "fonts/interval_index.hpp"

#include <algorithm>
#include <queue>

namespace quill::fonts {

IntervalIndex IntervalIndex::build(std::span<const std::pair<std::uint32_t, std::uint32_t>> ranges,
                                   Winner winner) {
  // Range numbers are u32; any ranges beyond that are not indexed.
  const std::size_t count = std::min<std::size_t>(ranges.size(), UINT32_MAX);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> starts;  // (low, range number)
  std::vector<std::uint64_t> ends;                               // high + 1
  starts.reserve(count);
  ends.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    starts.emplace_back(ranges[i].first, static_cast<std::uint32_t>(i));
    ends.push_back(std::uint64_t{ranges[i].second} + 1);
  }
  std::sort(starts.begin(), starts.end());
  std::sort(ends.begin(), ends.end());

  // The top of the queue is the range that wins under the rule.
  auto lower_priority = [winner](std::uint32_t a, std::uint32_t b) {
    return winner == Winner::Latest ? a < b : a > b;
  };
  std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, decltype(lower_priority)> active(
      lower_priority);

  IntervalIndex index;
  std::size_t next_start = 0;
  std::size_t next_end = 0;
  while (next_start < starts.size() || next_end < ends.size()) {
    std::uint64_t g = UINT64_MAX;
    if (next_start < starts.size()) g = starts[next_start].first;
    if (next_end < ends.size()) g = std::min(g, ends[next_end]);

    while (next_start < starts.size() && starts[next_start].first <= g) active.push(starts[next_start++].second);
    while (next_end < ends.size() && ends[next_end] <= g) ++next_end;
    while (!active.empty() && ranges[active.top()].second < g) active.pop();

    Segment segment{g, !active.empty(), active.empty() ? 0 : active.top()};
    if (index.segments_.empty() || index.segments_.back().covered != segment.covered ||
        index.segments_.back().range != segment.range) {
      index.segments_.push_back(segment);
    }
  }
  return index;
}

std::optional<std::size_t> IntervalIndex::find(std::uint32_t code) const {
  auto it = std::upper_bound(segments_.begin(), segments_.end(), std::uint64_t{code},
                             [](std::uint64_t value, const Segment& s) { return value < s.start; });
  if (it == segments_.begin()) return std::nullopt;
  --it;
  if (!it->covered) return std::nullopt;
  return it->range;
}

}  // namespace quill::fonts
