#pragma once
// Drawing a comment's normal appearance anew and putting it in place, and the
// check of the one text an appearance draws with the standard fonts.

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include <cos/document.hpp>

#include "annot/error.hpp"

namespace quill::annot {

// The first character of a comment's drawn text that the standard fonts
// cannot draw, and the name of that text for messages.
struct UndrawableChar {
  std::string_view place;  // e.g. "the comment's text"
  char32_t character = 0;
};
std::optional<UndrawableChar> first_undrawable_char(const cos::Dictionary& dict);

// /Rect as numbers when it is a direct array of numbers only.
std::optional<std::vector<double>> rect_numbers(const cos::Dictionary& dict);

// The generator's form; a picture stamp keeps the /Matrix of its old form.
std::optional<cos::Stream> build_comment_appearance(const cos::Document& document, const cos::Dictionary& dict);

// Stores the form as a new object and makes it /AP /N of the annotation (the
// old /D and /R go, /AS is removed, /BFUndrawn set or removed; notes and
// attachments are refitted to 20 x 20). `dict` is the annotation as read.
std::expected<void, AnnotError> install_appearance(cos::Document& document, cos::ObjectId id,
                                                   const cos::Dictionary& dict, cos::Stream form);

// build_comment_appearance and install_appearance on the stored annotation;
// CannotRestyle when there is no appearance for it.
std::expected<void, AnnotError> regenerate_appearance(cos::Document& document, cos::ObjectId id);

}  // namespace quill::annot
