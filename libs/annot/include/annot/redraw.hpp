#pragma once
// Redrawing a changed comment: the check that refuses a redraw which would
// turn characters the standard fonts cannot draw into "?", and the refresh
// the edits call after storing a changed annotation.

#include <expected>

#include <cos/document.hpp>

#include "annot/error.hpp"

namespace quill::annot {

// Refuses (Other) a comment whose existing normal appearance shows text the
// standard fonts cannot draw, unless the library drew it itself (/BFUndrawn).
std::expected<void, AnnotError> check_redraw(const cos::Document& document, const cos::Dictionary& dict);

// check_redraw on the stored annotation, then regenerate_appearance.
std::expected<void, AnnotError> refresh_appearance(cos::Document& document, cos::ObjectId id);

// As refresh_appearance; on failure the saved dictionary is stored back.
std::expected<void, AnnotError> refresh_appearance_or_restore(cos::Document& document, cos::ObjectId id,
                                                              cos::Dictionary saved);

}  // namespace quill::annot
