#pragma once
// A page's content pieces joined for one parse: each piece followed by one
// space, with the offset just past each space. Never fails; pure functions.

#include <span>
#include <string_view>

#include <content/segments.hpp>
#include <cos/object.hpp>

namespace quill::edit {

content::JoinedStreams join_with_offsets(std::span<const std::string_view> pieces);
content::JoinedStreams join_with_offsets(std::span<const cos::Bytes> pieces);

}  // namespace quill::edit
