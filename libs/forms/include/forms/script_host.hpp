#pragma once
// The host that runs a field's JavaScript events for the form library. The
// library itself never evaluates a script; the engine supplies a host, and
// imports and resets use NoScriptHost so that they run no script of the
// document.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quill::forms {

struct FormField;

enum class EventKind : std::uint8_t { Keystroke = 0, Validate = 1, Calculate = 2, Format = 3 };
using ScriptEvent = EventKind;

// A change a script asks for on another field: its full name and new values.
struct FieldChange {
  std::string name;
  std::vector<std::string> values;
  friend bool operator==(const FieldChange&, const FieldChange&) = default;
};

struct EventOutcome {
  std::string value;  // the event value after the script ran
  std::vector<FieldChange> changes;
  std::optional<std::string> message;  // a rejection's own text
  bool accepted = true;
};
using ScriptOutcome = EventOutcome;

// Whatever the host needs to run scripts for one document; opaque to the
// form library, which only hands it on.
class ScriptContext {
 public:
  virtual ~ScriptContext() = default;
};

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // Runs one event's script for a field; `fields` are those of a model built
  // just before the call.
  virtual EventOutcome run_field_event(ScriptContext& context, EventKind kind, std::string_view script,
                                       const FormField& field, std::string_view value,
                                       const std::vector<FormField>& fields) = 0;
};
using ScriptRunner = ScriptHost;

// The value unchanged, no changes, no message, accepted.
EventOutcome accept_unchanged(EventKind kind, std::string_view script, const FormField& field, std::string_view value,
                              const std::vector<FormField>& fields);

// Runs no script: every event is accepted unchanged.
class NoScriptHost final : public ScriptHost {
 public:
  EventOutcome run_field_event(ScriptContext&, EventKind kind, std::string_view script, const FormField& field,
                               std::string_view value, const std::vector<FormField>& fields) override {
    return accept_unchanged(kind, script, field, value, fields);
  }
};
using NoScripts = NoScriptHost;

// A context for hosts that need none.
class NoScriptContext final : public ScriptContext {};

}  // namespace quill::forms
