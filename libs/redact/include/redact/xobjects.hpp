#pragma once
// Helpers of the walk's XObject handling.

#include <optional>
#include <span>

#include <content/matrix.hpp>
#include <cos/document.hpp>

namespace quill::redact {

struct RewriteState;

// "BFRedacted{n}", n from made_names.size() + 1, skipping names taken in
// `xobjects` or made before; recorded in made_names.
cos::Bytes fresh_xobject_name(RewriteState& state, const cos::Dictionary& xobjects);

// The numbers of an array (a reference loaded first) as a normalised
// rectangle, when there are exactly four.
std::optional<content::Rect> array_rect(const cos::Document& document, const cos::Object& value);

// Some mark contains the box within 0.01.
bool rect_inside_any(std::span<const content::Rect> marks, const content::Rect& box);

// A nested form's resource error replaces the one held so far.
void keep_latest_error(std::optional<cos::Error>& held, const std::optional<cos::Error>& nested);

}  // namespace quill::redact
