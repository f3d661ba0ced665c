#pragma once
// The undo and redo name of an edit: the English text with its placeholder
// filled, the placeholder's value, and the catalogue template the interface
// translates.

#include <optional>
#include <string>

namespace quill::engine {

struct EditLabel {
  std::string text;
  std::optional<std::string> value;
  const char* template_text = "";  // an entry of the label table, braces kept

  friend bool operator==(const EditLabel& a, const EditLabel& b) {
    return a.text == b.text && a.value == b.value && std::string(a.template_text) == b.template_text;
  }
};

}  // namespace quill::engine
