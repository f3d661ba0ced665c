#pragma once
// What a comment says and how large a text box's text is. For text boxes
// (free text: plain boxes, typewriter text, callouts) both edits also fit the
// box to the text and draw it again. Run on the engine session's thread and
// keep no state.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include <cos/document.hpp>

#include "annot/comment_lookup.hpp"
#include "annot/error.hpp"
#include "annot/numbers.hpp"

namespace quill::annot {

// The lock is not checked. Only a text box is drawn again; an error of that
// step is returned with the new text left stored.
std::expected<void, AnnotError> set_comment_text(cos::Document& document, std::uint64_t page_index,
                                                 std::uint64_t comment_index, std::string_view text,
                                                 const EditMeta& meta);

// Text boxes only, 1 to 400 points; every refusal and a failed redraw leave
// the comment as it was. A plain box only grows downwards.
std::expected<void, AnnotError> set_font_size(cos::Document& document, std::uint64_t page_index,
                                              std::uint64_t comment_index, double size, const EditMeta& meta);

// Rewrites /DA with the size, keeping its text colour.
std::expected<void, AnnotError> write_font_size(cos::Document& document, cos::ObjectId id, double size,
                                                const EditMeta& meta);

// The text box a free text needs for the text; none when its /Rect (or a
// callout's /RD) cannot be read.
std::optional<Box> fit_text_box(const cos::Document& document, cos::ObjectId id, std::string_view text);

}  // namespace quill::annot
