#include <algorithm>
#include <annot/page_walk.hpp>
#include <fonts/undrawn_char.hpp>
#include <forms/appearance_flag.hpp>
#include <forms/form_model.hpp>
#include <unordered_map>

#include "edits/edit_cycle_steps.hpp"

namespace quill::engine {

namespace {

// The dictionary of an object that is a dictionary or a stream.
const cos::Dictionary* dictionary_of(const cos::Object& object) {
  if (const cos::Dictionary* d = object.as_dictionary()) return d;
  if (const cos::Stream* s = object.as_stream()) return &s->dict;
  return nullptr;
}

// Whether the edit left the annotation's appearance and its undrawn
// character as they were.
bool unchanged(const cos::Dictionary& now, const cos::Document& unedited, std::uint32_t number, char32_t character) {
  const cos::ObjectPtr before_object = unedited.get_object(number);
  const cos::Dictionary* before = before_object ? dictionary_of(*before_object) : nullptr;
  if (!before) return false;
  const cos::Object* appearance = now.get("AP");
  const cos::Object* earlier = before->get("AP");
  const bool same_appearance = (!appearance && !earlier) || (appearance && earlier && appearance->eq(*earlier));
  return same_appearance && fonts::undrawn_char(*before) == character;
}

}  // namespace

std::vector<UndrawnCharacter> undrawn_characters(const cos::Document& unedited, const cos::Document& working) {
  std::vector<UndrawnCharacter> out;
  auto pages = annot::page_ids(working);
  if (!pages) return out;
  const bool needs_appearances = forms::need_appearances(working);

  // Widget to field name, built at the first widget that needs a name.
  std::optional<std::unordered_map<cos::ObjectId, std::string, cos::ObjectIdHash>> field_of;
  auto field_name = [&](const cos::ObjectId& widget) {
    if (!field_of) {
      field_of.emplace();
      const forms::FormModel model = forms::build_form_model(working);
      for (const forms::FormField& field : model.fields)
        for (const forms::FormWidget& w : field.widgets) (*field_of)[w.object_id] = field.name;
    }
    auto found = field_of->find(widget);
    return found == field_of->end() ? std::string() : found->second;
  };

  for (std::size_t index = 0; index < pages->size(); ++index) {
    const cos::ObjectPtr page = working.get_object((*pages)[index].number);
    const cos::Dictionary* page_dictionary = page ? dictionary_of(*page) : nullptr;
    const cos::Object* annots_entry = page_dictionary ? page_dictionary->get("Annots") : nullptr;
    if (!annots_entry) continue;
    const cos::ObjectPtr annots = working.resolve(*annots_entry);
    const cos::Array* list = annots ? annots->as_array() : nullptr;
    if (!list) continue;
    for (const cos::Object& element : *list) {
      const auto id = element.as_reference();
      if (!id) continue;
      const cos::ObjectPtr annotation = working.get_object(id->number);
      const cos::Dictionary* dictionary = annotation ? dictionary_of(*annotation) : nullptr;
      if (!dictionary) continue;
      const std::optional<char32_t> character = fonts::undrawn_char(*dictionary);
      if (!character || unchanged(*dictionary, unedited, id->number, *character)) continue;

      std::optional<std::string> name;
      if (dictionary->get_name("Subtype") == "Widget") name = field_name(*id);
      if (name && std::ranges::any_of(out, [&](const UndrawnCharacter& u) { return u.field == name; })) continue;
      out.push_back({name, index, *character, name.has_value() && needs_appearances});
    }
  }
  return out;
}

}  // namespace quill::engine
