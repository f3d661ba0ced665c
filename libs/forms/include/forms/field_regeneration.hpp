#pragma once
// New normal appearances for the widgets of one field after its value,
// properties or widgets changed, drawn by field kind; the record of a
// character the font could not draw; and the check style a field shows.

#include <cstddef>
#include <expected>
#include <optional>
#include <string_view>

#include <cos/document.hpp>

#include "forms/check_appearance.hpp"
#include "forms/error.hpp"
#include "forms/form_model.hpp"

namespace quill::forms {

// Every widget of the first field with that full name, or only the widget at
// `position` (past the end: nothing, and success). /AS and /V are never
// touched. On error the widgets done before stay changed: callers work on a
// copy of the document.
std::expected<void, Error> regenerate_field_appearances(cos::Document& document, std::string_view full_name,
                                                        std::optional<std::size_t> position = std::nullopt);
// The same from a model built earlier of this document. Regeneration changes
// nothing a model holds, so one model serves a whole pass over the fields.
std::expected<void, Error> regenerate_field_appearances(cos::Document& document, const FormModel& model,
                                                        std::string_view full_name,
                                                        std::optional<std::size_t> position = std::nullopt);
// Every field of the form in model order, building the model once; signature
// fields that carry a value keep their appearance. The first error ends the
// pass and reads "{full name}: {error}".
std::expected<void, Error> regenerate_all_field_appearances(cos::Document& document);

inline std::expected<void, Error> refresh_field_appearance(cos::Document& document, std::string_view full_name,
                                                           std::optional<std::size_t> position = std::nullopt) {
  return regenerate_field_appearances(document, full_name, position);
}
inline std::expected<void, Error> regenerate_field_appearance(cos::Document& document, std::string_view full_name,
                                                              std::optional<std::size_t> position = std::nullopt) {
  return regenerate_field_appearances(document, full_name, position);
}

// The check style of a check box or radio as its first widget declares it.
CheckStyle field_check_style(const cos::Document& document, const FormField& field);

}  // namespace quill::forms
