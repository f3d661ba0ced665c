#include "forms/field_regeneration.hpp"

#include <fonts/undrawn_char.hpp>

#include "forms/appearance_flag.hpp"
#include "forms/appearance_refresh.hpp"
#include "forms/button_appearance.hpp"
#include "forms/widget_appearance.hpp"
#include "../read_helpers.hpp"

namespace quill::forms {

namespace {

struct NewAppearance {
  cos::Dictionary dictionary;
  std::optional<char32_t> undrawable;
};

cos::Dictionary normal_only(cos::Document& document, cos::Stream stream) {
  const std::uint32_t number = document.add_object(cos::Object(std::move(stream)));
  cos::Dictionary ap;
  ap.set("N", cos::Object::reference(number, 0));
  return ap;
}

NewAppearance build_appearance(cos::Document& document, const FormField& field, const FormWidget& widget) {
  switch (field.kind) {
    case FieldKind::CheckBox:
    case FieldKind::Radio:
      return {check_appearance(document, widget, field.kind, widget.on_state.value_or("Yes")), std::nullopt};
    case FieldKind::PushButton: {
      auto button = push_button_appearance(document, widget, field.default_appearance);
      return {normal_only(document, std::move(button.stream)), button.first_undrawable};
    }
    case FieldKind::Signature:
      return {normal_only(document, signature_appearance(document, widget)), std::nullopt};
    case FieldKind::Text:
    case FieldKind::Combo:
    case FieldKind::List:
    default: {
      auto appearance = widget_appearance(document, field, widget, field.value, true);
      return {normal_only(document, std::move(appearance.stream)), appearance.first_undrawable};
    }
  }
}

std::expected<void, Error> regenerate(cos::Document& document, const FormField& field,
                                      std::optional<std::size_t> position) {
  std::size_t first = 0, last = field.widgets.size();
  if (position) {
    if (*position >= field.widgets.size()) return {};
    first = *position;
    last = *position + 1;
  }
  bool undrawn = false;
  for (std::size_t i = first; i < last; ++i) {
    const FormWidget& widget = field.widgets[i];
    NewAppearance fresh = build_appearance(document, field, widget);
    cos::Dictionary merged = merge_appearance_dictionary(document, widget.object_id, fresh.dictionary);
    cos::Object copy = document.get_object(widget.object_id.number)->clone();
    cos::Dictionary* dict = copy.as_dictionary_mut();
    if (!dict)
      if (auto* stream = copy.as_stream_mut()) dict = &stream->dict;
    if (!dict) return std::unexpected(Error::cos(cos::Error::not_a_dictionary(widget.object_id)));
    dict->set("AP", cos::Object(std::move(merged)));
    fonts::set_undrawn_char(*dict, fresh.undrawable);
    document.set_object(widget.object_id.number, widget.object_id.generation, std::move(copy));
    undrawn = undrawn || fresh.undrawable.has_value();
  }
  if (undrawn) return request_appearance_regeneration(document);
  return {};
}

}  // namespace

std::expected<void, Error> regenerate_field_appearances(cos::Document& document, const FormModel& model,
                                                        std::string_view full_name,
                                                        std::optional<std::size_t> position) {
  const FormField* field = find_field(model, full_name);
  if (!field) return std::unexpected(Error::no_such_field(std::string(full_name)));
  return regenerate(document, *field, position);
}

std::expected<void, Error> regenerate_field_appearances(cos::Document& document, std::string_view full_name,
                                                        std::optional<std::size_t> position) {
  return regenerate_field_appearances(document, build_form_model(document), full_name, position);
}

std::expected<void, Error> regenerate_all_field_appearances(cos::Document& document) {
  const FormModel model = build_form_model(document);
  for (const auto& field : model.fields) {
    if (field.kind == FieldKind::Signature) {
      const auto object = document.get_object(field.object_id.number);
      const auto* dict = detail::dict_of(*object);
      if (dict && dict->contains_key("V")) continue;
    }
    // As a call by name would: a later field of the same name redraws the first.
    if (auto r = regenerate(document, *find_field(model, field.name), std::nullopt); !r)
      return std::unexpected(Error::other(field.name + ": " + r.error().message()));
  }
  return {};
}

CheckStyle field_check_style(const cos::Document& document, const FormField& field) {
  cos::Dictionary entries;
  if (!field.widgets.empty()) {
    const auto object = document.get_object(field.widgets.front().object_id.number);
    if (const auto* d = detail::dict_of(*object)) entries = *d;
  }
  return widget_check_style(document, entries, field.kind);
}

}  // namespace quill::forms
