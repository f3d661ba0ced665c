// Merging the first mergeable pair again and again until none is left, as a
// loop that restarts its scan from the first pair after every merge would,
// without rescanning pairs that cannot have changed: after a merge only pairs
// with the grown entry can newly merge, so rows already found to merge with
// nothing are checked against the grown entry alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace quill::render {

// `can_merge(i, j)` (i != j) is whether entry j merges into entry i;
// `merge(i, j)` merges j into i and removes j, shifting later entries down.
// `count()` is the current number of entries. Each test costs one unit of
// `budget`; once it is spent no further pair is tested or merged.
template <class Count, class CanMerge, class Merge>
void merge_first_pairs(Count count, CanMerge can_merge, Merge merge, std::uint64_t& budget) {
  using Pair = std::pair<std::size_t, std::size_t>;
  // Rows before `frontier` merge with nothing, except perhaps with `grown`.
  std::size_t frontier = 0;
  std::optional<std::size_t> grown;
  for (;;) {
    std::optional<Pair> pair;
    bool in_known_rows = false;
    if (grown) {
      for (std::size_t a = 0; a < frontier && a < count() && !pair && budget > 0; ++a) {
        if (a == *grown) {
          for (std::size_t b = 0; b < count() && budget > 0; ++b) {
            if (b == a) continue;
            --budget;
            if (can_merge(a, b)) {
              pair = Pair{a, b};
              break;
            }
          }
        } else {
          --budget;
          if (can_merge(a, *grown)) pair = Pair{a, *grown};
        }
      }
      in_known_rows = pair.has_value();
    }
    if (!pair) {
      grown.reset();
      for (std::size_t a = frontier; a < count() && !pair && budget > 0; ++a) {
        bool row_done = true;
        for (std::size_t b = 0; b < count(); ++b) {
          if (b == a) continue;
          if (budget == 0) {
            row_done = false;
            break;
          }
          --budget;
          if (can_merge(a, b)) {
            pair = Pair{a, b};
            break;
          }
        }
        if (!pair && row_done) frontier = a + 1;
      }
    }
    if (!pair) return;
    const auto [i, j] = *pair;
    merge(i, j);
    const std::size_t survivor = j < i ? i - 1 : i;
    if (in_known_rows) {
      if (j < frontier) --frontier;
    } else {
      frontier = survivor;
    }
    grown = survivor;
  }
}

}  // namespace quill::render
