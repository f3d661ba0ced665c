#include "edit/join_with_offsets.hpp"

#include <vector>

namespace quill::edit {

content::JoinedStreams join_with_offsets(std::span<const std::string_view> pieces) {
  return content::SegmentedContent::join(pieces);
}

content::JoinedStreams join_with_offsets(std::span<const cos::Bytes> pieces) {
  std::vector<std::string_view> views(pieces.begin(), pieces.end());
  return content::SegmentedContent::join(views);
}

}  // namespace quill::edit
