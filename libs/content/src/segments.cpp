#include "content/segments.hpp"

#include <algorithm>

namespace quill::content {

SegmentedContent SegmentedContent::join(std::span<const std::string_view> streams) {
  SegmentedContent content;
  std::size_t size = 0;
  for (const std::string_view stream : streams) size += stream.size() + 1;
  content.data.reserve(size);
  content.segment_ends.reserve(streams.size());
  for (const std::string_view stream : streams) {
    content.data += stream;
    content.data += ' ';
    content.segment_ends.push_back(content.data.size());
  }
  return content;
}

std::size_t segment_index_at(std::span<const std::size_t> segment_ends, std::size_t offset) {
  if (segment_ends.empty()) return 0;
  const auto at_or_below = static_cast<std::size_t>(
      std::upper_bound(segment_ends.begin(), segment_ends.end(), offset) - segment_ends.begin());
  return std::min(at_or_below, segment_ends.size() - 1);
}

std::vector<SegmentFlags> segment_comment_flags(const SegmentedContent& content, const ParsedContent& parsed) {
  std::vector<SegmentFlags> flags = parsed.segment_flags;
  if (flags.size() < content.segment_ends.size()) flags.resize(content.segment_ends.size());
  return flags;
}

}  // namespace quill::content
