#pragma once
// Appearance streams for the form fields that have none, on a copy of the
// document made only when there is something to draw.

#include <optional>

#include <cos/document.hpp>

namespace quill::forms {

// The copy with the drawn field appearances, or none when nothing was
// missing. This build draws no field appearances of its own: it answers
// none, and the page renderer draws such fields itself.
std::optional<cos::Document> add_missing_field_appearances(const cos::Document& document);

}  // namespace quill::forms
