#include <fmt/format.h>

#include <unordered_map>

#include "open/open_steps.hpp"

namespace quill::engine {

void build_form_state(OpenDocument& record, const cos::Document& document) {
  record.form_model = std::make_shared<const forms::FormModel>(forms::build_form_model(document));
}

void warn_unlisted_fields(cos::Document& document, const forms::FormModel& model) {
  const std::size_t k = model.unlisted_field_count;
  if (k == 1)
    document.push_warning("the form's /Fields list omits 1 field; it was read from the page annotations");
  else if (k > 1)
    document.push_warning(
        fmt::format("the form's /Fields list omits {} fields; they were read from the page annotations", k));
}

void refresh_field_values(render::DocumentInspection& inspection, const forms::FormModel& model) {
  std::unordered_map<std::string, const forms::FormField*> by_name;
  for (const forms::FormField& field : model.fields) by_name.emplace(field.name, &field);
  for (render::FieldInfo& entry : inspection.fields) {
    auto found = by_name.find(entry.name);
    if (found == by_name.end()) continue;
    const forms::FormField& field = *found->second;
    if (field.kind == forms::FieldKind::CheckBox || field.kind == forms::FieldKind::Radio) {
      entry.value = field.value.empty() ? std::string("Off") : field.value.front();
    } else if (field.value.empty()) {
      entry.value.reset();
    } else {
      entry.value = fmt::format("{}", fmt::join(field.value, ", "));
    }
  }
}

}  // namespace quill::engine
