#pragma once
// Reading decoded content-stream bytes into operations. Never fails: what
// cannot be read is skipped and counted, and callers judge the result by
// `skipped`. Pure function; any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "content/operation.hpp"

namespace quill::content {

// Whether a comment crosses the start or the end of one joined stream.
struct SegmentFlags {
  bool begins_in_comment = false;
  bool ends_in_comment = false;
  friend bool operator==(const SegmentFlags&, const SegmentFlags&) = default;
};

struct ParsedContent {
  std::vector<Operation> operations;
  // One entry per segment end given to parse, in the same order.
  std::vector<SegmentFlags> segment_flags;
  // Bytes of unreadable tokens, the extent of failed inline images, and
  // operands left without an operator at the end. Zero means the whole content
  // was understood.
  std::uint64_t skipped = 0;
  // Inline images whose extent this library's own rules decided.
  std::uint64_t fallback_images = 0;
};

// Parses `data`. `segment_ends` (ascending) are the offsets just past each
// joined stream's separating space when the data is several streams joined
// (see segments.hpp); empty for a single stream.
ParsedContent parse(std::span<const std::uint8_t> data, std::span<const std::size_t> segment_ends = {});

inline ParsedContent parse(std::string_view data, std::span<const std::size_t> segment_ends = {}) {
  return parse(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), segment_ends);
}

}  // namespace quill::content
