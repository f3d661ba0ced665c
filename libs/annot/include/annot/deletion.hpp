#pragma once
// Deleting a comment from its page, together with the replies that point at
// it (replies to replies too) and the pop-ups of all of them. Only the page's
// /Annots changes: the removed objects stay in the file, unreferenced, and no
// /M is written. Runs on the engine session's thread and keeps no state.

#include <cstdint>
#include <expected>

#include <cos/document.hpp>

#include "annot/error.hpp"

namespace quill::annot {

// A referenced comment with the locked flag (128) is refused with "the
// comment is locked" before anything changes. Replies or pop-ups listed on
// another page stay there.
std::expected<void, AnnotError> delete_comment(cos::Document& document, std::uint64_t page_index,
                                               std::uint64_t comment_index);

}  // namespace quill::annot
