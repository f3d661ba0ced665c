#pragma once
// Two geometry edits of an existing comment: moving it by an offset (every
// stored coordinate and its pop-up's rectangle; the stored appearance follows
// /Rect and is kept) and giving a line, polygon or polyline new vertices (new
// rectangle, appearance drawn again). Both refuse a locked comment. Run on
// the engine session's thread and keep no state.

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include <cos/document.hpp>

#include "annot/comment_lookup.hpp"
#include "annot/error.hpp"
#include "annot/numbers.hpp"

namespace quill::annot {

// An offset not finite or of magnitude 1e7 or more is refused before the
// document is read. When the pop-up cannot be stored the comment stays moved.
std::expected<void, AnnotError> move_comment(cos::Document& document, std::uint64_t page_index,
                                             std::uint64_t comment_index, double dx, double dy, const EditMeta& meta);

// A failed redraw stores the old dictionary back.
std::expected<void, AnnotError> reshape_comment(cos::Document& document, std::uint64_t page_index,
                                                std::uint64_t comment_index, const std::vector<Point>& points,
                                                const EditMeta& meta);

// A direct Array shifted: numbers at even positions by dx, odd by dy; past
// position 3 only when `all`. Anything else is copied; none for a non-array.
std::optional<cos::Object> translate_numbers(const cos::Object& value, double dx, double dy, bool all);

// Shifts the pop-up's /Rect; its /M is not touched.
std::expected<void, AnnotError> move_popup(cos::Document& document, cos::ObjectId popup, double dx, double dy);

}  // namespace quill::annot
