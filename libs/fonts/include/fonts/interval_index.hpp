// Fast lookup over a list of inclusive u32 code ranges: the code space cut
// into segments, each covered by one range or by none. Immutable once built;
// safe to read from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace quill::fonts {

class IntervalIndex {
 public:
  // Which range covers a code where ranges overlap: the first listed or the last.
  enum class Winner : std::uint8_t { Earliest, Latest };

  struct Segment {
    std::uint64_t start = 0;  // runs to the next segment's start; the last one to infinity
    bool covered = false;
    std::uint32_t range = 0;  // index into the range list when covered
    friend bool operator==(const Segment&, const Segment&) = default;
  };

  IntervalIndex() = default;

  // Ranges are (low, high) pairs, both inclusive; one with high below low covers nothing.
  static IntervalIndex build(std::span<const std::pair<std::uint32_t, std::uint32_t>> ranges,
                             Winner winner);

  // The index of the range covering the code.
  std::optional<std::size_t> find(std::uint32_t code) const;

  const std::vector<Segment>& segments() const { return segments_; }
  bool empty() const { return segments_.empty(); }

 private:
  std::vector<Segment> segments_;
};

}  // namespace quill::fonts
