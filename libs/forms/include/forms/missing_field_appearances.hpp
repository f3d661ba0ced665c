#pragma once
// Appearance streams for the form fields that have none, on a copy of the
// document made only when there is something to draw.

#include <optional>

#include <cos/document.hpp>

namespace quill::forms {

// The copy with the drawn field appearances, or none when nothing was
// missing. A widget lacks its appearance when it has no /AP /N entry; only
// such widgets are drawn, each as its field's regeneration draws it. Never
// fails: a field that cannot be drawn is left to the page renderer.
std::optional<cos::Document> add_missing_field_appearances(const cos::Document& document);

}  // namespace quill::forms
