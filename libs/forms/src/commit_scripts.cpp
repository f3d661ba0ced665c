#include "forms/commit_scripts.hpp"

#include <fmt/format.h>

#include "forms/value_writer.hpp"

namespace quill::forms {

std::expected<std::string, Error> run_commit_scripts(cos::Document& document, const FormField& field,
                                                     std::string_view text, ScriptContext& context,
                                                     ScriptHost& host) {
  struct Step {
    const std::optional<std::string>* script;
    EventKind kind;
    const char* message;
  };
  const Step steps[] = {
      {&field.events.keystroke_script, EventKind::Keystroke, "The value entered does not match the format of the field"},
      {&field.events.validate_script, EventKind::Validate, "The value entered is not valid for the field"},
  };
  std::string current(text);
  for (const auto& step : steps) {
    if (!*step.script) continue;
    const auto model = build_form_model(document);
    auto outcome = host.run_field_event(context, step.kind, **step.script, field, current, model.fields);
    if (auto applied = apply_script_changes(document, outcome.changes, field.name); !applied)
      return std::unexpected(applied.error());
    if (!outcome.accepted) {
      if (outcome.message) return std::unexpected(Error::other(*outcome.message));
      return std::unexpected(Error::other(fmt::format("{} [ {} ]", step.message, field.name)));
    }
    current = std::move(outcome.value);
  }
  return current;
}

std::expected<void, Error> apply_script_changes(cos::Document& document, const std::vector<FieldChange>& changes,
                                                const std::optional<std::string>& skip_name) {
  for (const auto& change : changes) {
    if (skip_name && change.name == *skip_name) continue;
    const auto model = build_form_model(document);
    const FormField* found = find_field(model, change.name);
    if (!found || found->value == change.values) continue;
    FieldValue value;
    switch (found->kind) {
      case FieldKind::Text: value = FieldValue::text(change.values.empty() ? std::string() : change.values.front()); break;
      case FieldKind::CheckBox:
        value = change.values.empty() ? FieldValue::check(false) : FieldValue::text(change.values.front());
        break;
      case FieldKind::Radio:
        value = FieldValue::radio(change.values.empty() ? std::nullopt : std::optional(change.values.front()));
        break;
      case FieldKind::Combo:
      case FieldKind::List: value = FieldValue::choice(change.values); break;
      case FieldKind::PushButton:
      case FieldKind::Signature: continue;
    }
    // A script's change passes no format check and starts no other script.
    FormField plain = *found;
    plain.events = FieldEvents{};
    NoScriptHost no_scripts;
    NoScriptContext no_context;
    if (auto written = write_field_value(document, plain, value, no_context, no_scripts); !written) return written;
  }
  return {};
}

}  // namespace quill::forms
