#pragma once
// Giving a box-shaped comment (text box, callout, square, oval) a new
// rectangle: a callout's leader line is laid out again around the new text
// box, the geometry stored and the comment drawn again; a failed redraw puts
// the old dictionary back. Runs on the engine session's thread.

#include <expected>

#include <cos/document.hpp>

#include "annot/comment_lookup.hpp"
#include "annot/error.hpp"
#include "annot/numbers.hpp"

namespace quill::annot {

enum class RefreshMode {
  Direct,   // regenerate at once
  Checked,  // the redraw check first, then the checked refresh
};

// The rectangle's corners in any order; a side under 1 point or a value not
// finite or of magnitude 1e7 or more is refused before anything is stored.
std::expected<void, AnnotError> set_comment_rect(cos::Document& document, cos::ObjectId id, const Box& rect,
                                                 const EditMeta& meta, RefreshMode mode);

// Two opposite corners as (left, bottom, right, top).
Box normalised(const Box& rect);

}  // namespace quill::annot
