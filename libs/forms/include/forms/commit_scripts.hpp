#pragma once
// Running a field's keystroke and validate scripts on a value about to be
// stored, and writing the changes scripts make to other fields.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cos/document.hpp>

#include "forms/error.hpp"
#include "forms/form_model.hpp"
#include "forms/script_host.hpp"

namespace quill::forms {

// The text as the scripts leave it, or the rejection: the script's own
// message as it is, else "{message} [ {name} ]" with the built-in message.
std::expected<std::string, Error> run_commit_scripts(cos::Document& document, const FormField& field,
                                                     std::string_view text, ScriptContext& context,
                                                     ScriptHost& host);
// Writes each change into the first field of that name; changes naming no
// field, the field to skip, or the field's current values are skipped. The
// first error ends the work. No recalculation.
std::expected<void, Error> apply_script_changes(cos::Document& document, const std::vector<FieldChange>& changes,
                                                const std::optional<std::string>& skip_name);
inline std::expected<void, Error> apply_field_changes(cos::Document& document, const std::vector<FieldChange>& changes,
                                                      const std::optional<std::string>& skip_name) {
  return apply_script_changes(document, changes, skip_name);
}

}  // namespace quill::forms
