#pragma once
// Creating comments: one creation record becomes a new annotation with its
// kind's entries and a normal appearance, listed on its page (a sticky note
// with its pop-up right after it).

#include <cstddef>
#include <expected>
#include <string>

#include <cos/document.hpp>

#include "annot/comment_lookup.hpp"
#include "annot/comment_spec.hpp"
#include "annot/error.hpp"

namespace quill::annot {

// The new comment's index in the page's /Annots. A record refused by its
// checks leaves the document unchanged; an error after the annotation is
// stored leaves unlisted objects behind, which is why the engine's edit is
// all or nothing.
std::expected<std::size_t, AnnotError> add_comment(cos::Document& document, const CommentSpec& spec,
                                                   const EditMeta& meta);

// Three Reals clamped to 0..1.
cos::Array rgb_array(const Rgb& colour);
cos::Array line_endings_array(LineEnding start, LineEnding end);
// /BS << /W max(width, 0) /S /S >>.
void write_border_style(cos::Dictionary& dict, double width);
// Only the ASCII letters and digits of the text.
std::string alnum_only(std::string_view text);
std::expected<void, AnnotError> set_popup_ref(cos::Document& document, cos::ObjectId annotation,
                                              std::uint32_t popup_number);
// The page's /Rotate, inherited through /Parent, as 0, 90, 180 or 270.
int page_rotation_of(const cos::Document& document, cos::ObjectId page);

}  // namespace quill::annot
