#pragma once
// Writing a value into one field: checked against the field's kind, flags,
// format, range and options, refused with a message for the user, or
// written into the field (and its widgets' states) with new appearances.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <cos/document.hpp>

#include "forms/error.hpp"
#include "forms/field_value.hpp"
#include "forms/form_model.hpp"
#include "forms/script_host.hpp"

namespace quill::forms {

// Checks and writes one field; no read-only test, no namesakes, no
// recalculation. Refusals come before any write; a later error leaves the
// writes made so far, so callers work on a copy of the document.
std::expected<void, Error> write_field_value(cos::Document& document, const FormField& field, const FieldValue& value,
                                             ScriptContext& context, ScriptHost& host);
inline std::expected<void, Error> commit_field_value(cos::Document& document, const FormField& field,
                                                     const FieldValue& value, ScriptContext& context,
                                                     ScriptHost& host) {
  return write_field_value(document, field, value, context, host);
}

// The state of a check box or radio group; none is "Off". Names are in the
// escaped form.
std::expected<void, Error> write_check_state(cos::Document& document, const FormField& field,
                                             const std::optional<std::string>& state);
// The on-state name a text stands for: a widget's own name, or the widget at
// the position of the option whose export value it is.
std::optional<std::string> find_state_name(const FormField& field, std::string_view text);
// (current, new) first visible row of a list box showing the selection.
std::pair<std::uint64_t, std::uint64_t> list_top_index(const FormWidget& first_widget,
                                                       const std::vector<std::size_t>& selected,
                                                       const FormField& field, const ListLayout& layout);

// The kind's name in messages: "Text", "CheckBox", "Radio", ...
std::string_view kind_name(FieldKind kind);

}  // namespace quill::forms
