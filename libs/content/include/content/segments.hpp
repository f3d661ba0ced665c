#pragma once
// Segmented content: the content streams of a page joined into one buffer,
// each stream's bytes followed by one space, with the offsets just past each
// stream's space. Maps offsets back to their stream. Plain values and pure
// functions; any thread.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include <cos/object.hpp>

#include "content/parse.hpp"

namespace quill::content {

struct SegmentedContent {
  cos::Bytes data;
  std::vector<std::size_t> segment_ends;  // ascending, one per stream

  // Joins the streams' decoded bytes, each followed by one space.
  static SegmentedContent join(std::span<const std::string_view> streams);
};

// The joined page content as the editing libraries name it: `data` holds
// the bytes, `segment_ends` the offset just past each piece's separator.
using JoinedStreams = SegmentedContent;

// The index of the segment holding `offset`: the number of ends at or below
// it, capped at the last segment; 0 when there are no ends.
std::size_t segment_index_at(std::span<const std::size_t> segment_ends, std::size_t offset);

// The result's segment_flags padded with (false, false) up to the content's
// number of segments.
std::vector<SegmentFlags> segment_comment_flags(const SegmentedContent& content, const ParsedContent& parsed);

}  // namespace quill::content
