#include "forms/appearance_refresh.hpp"

#include <set>

#include <cos/text_string.hpp>
#include <cos/utf8.hpp>
#include <fonts/undrawn_char.hpp>

#include "forms/appearance_flag.hpp"
#include "forms/widget_appearance.hpp"
#include "read_helpers.hpp"

namespace quill::forms {

cos::Dictionary merge_appearance_dictionary(const cos::Document& document, cos::ObjectId widget,
                                            const cos::Dictionary& new_entries) {
  cos::Dictionary current;
  {
    const auto object = document.get_object(widget.number);
    if (const auto* dict = detail::dict_of(*object)) {
      const auto ap = detail::resolve_entry(document, *dict, "AP");
      if (const auto* ap_dict = detail::dict_of(*ap)) current = ap_dict->clone();
    }
  }
  std::optional<std::set<std::string>> new_states;
  if (const auto* n = new_entries.get("N")) {
    const auto resolved = detail::resolve(document, *n);
    // A stream is a single appearance, not a dictionary of states.
    if (const auto* d = resolved->as_dictionary()) {
      new_states.emplace();
      for (const auto& e : d->entries()) new_states->insert(e.key);
    }
  }
  for (const char* key : {"D", "R"}) {
    if (new_entries.contains_key(key)) continue;
    if (!new_states) {
      current.remove(key);
      continue;
    }
    const auto* value = current.get(key);
    if (!value) continue;
    const auto resolved = detail::resolve(document, *value);
    if (const auto* states = resolved->as_dictionary()) {
      cos::Dictionary kept;
      for (const auto& e : states->entries())
        if (new_states->contains(e.key) && !kept.contains_key(e.key)) kept.set(e.key, e.value);
      if (kept.empty())
        current.remove(key);
      else
        current.set(key, cos::Object(std::move(kept)));
    } else {
      current.remove(key);
    }
  }
  for (const auto& e : new_entries.entries()) current.set(e.key, e.value);
  return current;
}

std::expected<void, Error> refresh_field_appearances(cos::Document& document, const FormField& field,
                                                     const std::vector<std::string>& values, ScriptContext& context,
                                                     ScriptHost& host) {
  std::optional<std::string> display_text;
  if (values.size() == 1 && (field.kind == FieldKind::Text || field.kind == FieldKind::Combo) &&
      field.events.format_script) {
    const auto model = build_form_model(document);
    auto outcome = host.run_field_event(context, EventKind::Format, *field.events.format_script, field,
                                        values.front(), model.fields);
    display_text = std::move(outcome.value);
  }
  bool undrawn = false;
  for (const auto& widget : field.widgets) {
    const auto appearance = display_text
                                ? widget_appearance(document, field, widget, {*display_text}, false)
                                : widget_appearance(document, field, widget, values, true);
    const std::uint32_t number = document.add_object(cos::Object(appearance.stream));
    cos::Dictionary new_entries;
    new_entries.set("N", cos::Object::reference(number, 0));
    cos::Dictionary merged = merge_appearance_dictionary(document, widget.object_id, new_entries);

    cos::Object copy = document.get_object(widget.object_id.number)->clone();
    cos::Dictionary* dict = copy.as_dictionary_mut();
    if (!dict)
      if (auto* stream = copy.as_stream_mut()) dict = &stream->dict;
    if (!dict) return std::unexpected(Error::cos(cos::Error::not_a_dictionary(widget.object_id)));
    dict->set("AP", cos::Object(std::move(merged)));
    dict->remove("AS");
    fonts::set_undrawn_char(*dict, appearance.first_undrawable);
    document.set_object(widget.object_id.number, widget.object_id.generation, std::move(copy));
    undrawn = undrawn || appearance.first_undrawable.has_value();
  }
  if (undrawn) return request_appearance_regeneration(document);
  return {};
}

std::vector<std::pair<std::string, char32_t>> undrawn_characters(const cos::Document& document) {
  std::vector<std::pair<std::string, char32_t>> found;
  const auto model = build_form_model(document);
  for (const auto& field : model.fields) {
    for (const auto& widget : field.widgets) {
      const auto object = document.load_object(widget.object_id.number);
      if (!object) continue;
      const auto* dict = detail::dict_of(**object);
      if (!dict) continue;
      const auto* entry = dict->get(fonts::undrawn_char_key);
      const auto* s = entry ? entry->as_string() : nullptr;
      if (!s) continue;
      const std::string text = cos::decode_text_string(s->bytes);
      if (text.empty()) continue;
      std::size_t pos = 0;
      found.emplace_back(field.name, cos::utf8::next(text, pos));
      break;
    }
  }
  return found;
}

}  // namespace quill::forms
