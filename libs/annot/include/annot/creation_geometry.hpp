#pragma once
// Validating a new comment's geometry and working out its rectangle from the
// geometry alone. Pure: no document access.

#include <expected>

#include "annot/comment_spec.hpp"
#include "annot/error.hpp"

namespace quill::annot {

// The normalised /Rect, or Invalid "invalid {what}".
std::expected<Box, AnnotError> creation_rect(const CommentKind& kind, double border_width);

// Finite with a magnitude below 1e7.
bool usable_number(double v);

}  // namespace quill::annot
