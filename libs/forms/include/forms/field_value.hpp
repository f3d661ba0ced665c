#pragma once
// The value offered to a field.

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quill::forms {

struct FieldValue {
  struct Text {
    std::string text;
  };
  struct Check {
    bool on = false;
  };
  struct Radio {
    std::optional<std::string> option;  // none clears the group
  };
  struct Choice {
    std::vector<std::string> items;
  };
  std::variant<Text, Check, Radio, Choice> value;

  static FieldValue text(std::string t) { return {Text{std::move(t)}}; }
  static FieldValue check(bool on) { return {Check{on}}; }
  static FieldValue radio(std::optional<std::string> option) { return {Radio{std::move(option)}}; }
  static FieldValue choice(std::vector<std::string> items) { return {Choice{std::move(items)}}; }
};

// The debugging text: Text("abc"), Check(true), Radio(None),
// Radio(Some("a")), Choice(["A", "B"]); the alternate form puts the payload
// on its own indented line followed by ",".
std::string debug_text(const FieldValue& value, bool alternate = false);

}  // namespace quill::forms
