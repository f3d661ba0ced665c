#include "forms/field_value.hpp"

#include "forms/error.hpp"

namespace quill::forms {

std::string debug_text(const FieldValue& value, bool alternate) {
  std::string name;
  std::string payload;
  if (const auto* t = std::get_if<FieldValue::Text>(&value.value)) {
    name = "Text";
    payload = quoted(t->text);
  } else if (const auto* c = std::get_if<FieldValue::Check>(&value.value)) {
    name = "Check";
    payload = c->on ? "true" : "false";
  } else if (const auto* r = std::get_if<FieldValue::Radio>(&value.value)) {
    name = "Radio";
    payload = r->option ? "Some(" + quoted(*r->option) + ")" : "None";
  } else {
    name = "Choice";
    payload = "[";
    const auto& items = std::get<FieldValue::Choice>(value.value).items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) payload += ", ";
      payload += quoted(items[i]);
    }
    payload += "]";
  }
  if (alternate) return name + "(\n    " + payload + ",\n)";
  return name + "(" + payload + ")";
}

}  // namespace quill::forms
