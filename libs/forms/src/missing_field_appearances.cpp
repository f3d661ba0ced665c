#include "forms/missing_field_appearances.hpp"

#include "forms/field_regeneration.hpp"
#include "read_helpers.hpp"

namespace quill::forms {

namespace {

bool lacks_appearance(const cos::Document& document, cos::ObjectId widget) {
  const auto object = document.get_object(widget.number);
  const auto* dict = detail::dict_of(*object);
  if (!dict) return false;
  const auto ap = detail::resolve_entry(document, *dict, "AP");
  const auto* ap_dict = detail::dict_of(*ap);
  return !ap_dict || !ap_dict->contains_key("N");
}

}  // namespace

std::optional<cos::Document> add_missing_field_appearances(const cos::Document& document) {
  const FormModel model = build_form_model(document);
  std::optional<cos::Document> copy;
  for (const auto& field : model.fields) {
    for (std::size_t i = 0; i < field.widgets.size(); ++i) {
      if (!lacks_appearance(document, field.widgets[i].object_id)) continue;
      if (!copy) copy = document.clone();
      // The model's record of this very field, not the first of its name.
      const FormModel one{{field}, 0};
      (void)regenerate_field_appearances(*copy, one, field.name, i);
    }
  }
  return copy;
}

}  // namespace quill::forms
