#pragma once
// "Resize comment": a drawing's strokes are scaled into the new rectangle
// (keeping their margins), a stamp simply takes it, and text boxes, squares
// and ovals go through set_comment_rect; every other kind is refused. Runs on
// the engine session's thread and keeps no state.

#include <cstdint>
#include <expected>

#include <cos/document.hpp>

#include "annot/comment_lookup.hpp"
#include "annot/error.hpp"
#include "annot/numbers.hpp"

namespace quill::annot {

// All refusals come before anything is stored; a failed redraw puts the
// comment back as it was.
std::expected<void, AnnotError> resize_comment(cos::Document& document, std::uint64_t page_index,
                                               std::uint64_t comment_index, const Box& rect, const EditMeta& meta);

}  // namespace quill::annot
