#pragma once
// Two property edits of an existing comment: the fill of a shape or text box,
// and a comment's author, subject and note icon. Both refuse a locked
// comment. Run on the engine session's thread and keep no state.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <cos/document.hpp>

#include "annot/colour.hpp"
#include "annot/comment_lookup.hpp"
#include "annot/error.hpp"

namespace quill::annot {

// Sets (components clamped to 0..1) or, with none, clears the fill and draws
// the comment again; a failed redraw stores the old dictionary back.
std::expected<void, AnnotError> set_fill_colour(cos::Document& document, std::uint64_t page_index,
                                                std::uint64_t comment_index, const std::optional<Rgb>& colour,
                                                const EditMeta& meta);

// The writing step alone: /C of a FreeText (its background), /IC otherwise.
std::expected<void, AnnotError> write_fill_colour(cos::Document& document, cos::ObjectId id, std::string_view subtype,
                                                  const std::optional<Rgb>& colour, const EditMeta& meta);

// Absent texts stay as they are; icon 255 keeps the icon. Only an icon change
// redraws the note; when that redraw fails the new entries stay stored.
std::expected<void, AnnotError> set_comment_details(cos::Document& document, std::uint64_t page_index,
                                                    std::uint64_t comment_index,
                                                    const std::optional<std::string>& author,
                                                    const std::optional<std::string>& subject, std::uint8_t icon,
                                                    const EditMeta& meta);

}  // namespace quill::annot
