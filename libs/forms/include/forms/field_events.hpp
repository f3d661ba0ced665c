#pragma once
// What a field's format, keystroke, validate and calculate scripts do, as far
// as can be told without running them.

#include <optional>
#include <string>
#include <vector>

#include <cos/document.hpp>

#include "forms/field_format.hpp"
#include "forms/stream_memo.hpp"

namespace quill::forms {

struct FieldEvents {
  FieldFormat format;
  std::optional<RangeValidation> validate;
  Calculation calculate;
  // Scripts that were not recognised, kept as free text.
  std::optional<std::string> format_script;
  std::optional<std::string> keystroke_script;
  std::optional<std::string> validate_script;
  std::optional<std::string> calculate_script;
  // "format", "keystroke", "validate", "calculate", in that order.
  std::vector<std::string> unrecognised_events;
};

// Reads the F, K, V and C entries of an additional-actions dictionary.
FieldEvents read_field_events(const cos::Document& document, const cos::Dictionary& additional_actions,
                              StreamTextMemo* memo = nullptr);
// The script of an action (its JS entry, text string or stream).
// A /JS stream is read to one byte past the script-source limit.
std::optional<std::string> action_script(const cos::Document& document, const cos::Object& action,
                                         StreamTextMemo* memo = nullptr);

}  // namespace quill::forms
