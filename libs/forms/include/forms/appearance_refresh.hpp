#pragma once
// New normal appearances for the widgets of a text or choice field after its
// value changed, and the report of characters the standard fonts couldn't
// draw.

#include <expected>
#include <string>
#include <utility>
#include <vector>

#include <cos/document.hpp>

#include "forms/error.hpp"
#include "forms/form_model.hpp"
#include "forms/script_host.hpp"

namespace quill::forms {

// Rebuilds and stores every widget's appearance. On error the widgets done
// before stay changed: callers work on a copy of the document.
std::expected<void, Error> refresh_field_appearances(cos::Document& document, const FormField& field,
                                                     const std::vector<std::string>& values, ScriptContext& context,
                                                     ScriptHost& host);
// The appearance dictionary the widget is to carry with the new entries: a
// single new N drops D and R; a state dictionary keeps the states that
// survive. Reads the document only.
cos::Dictionary merge_appearance_dictionary(const cos::Document& document, cos::ObjectId widget,
                                            const cos::Dictionary& new_entries);
inline cos::Dictionary merge_appearance_dict(const cos::Document& document, cos::ObjectId widget,
                                             const cos::Dictionary& new_entries) {
  return merge_appearance_dictionary(document, widget, new_entries);
}
// (field full name, character) for each field with a widget that couldn't
// draw a character.
std::vector<std::pair<std::string, char32_t>> undrawn_characters(const cos::Document& document);

}  // namespace quill::forms
