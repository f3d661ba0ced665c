#include "forms/delete_field.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "forms/form_model.hpp"

namespace quill::forms {

namespace {

// An array entry, resolved, without `drop`; none when nothing went.
std::optional<cos::Array> array_without(const cos::Document& document, const cos::Dictionary& dict,
                                        std::string_view key, const std::vector<cos::ObjectId>& drop) {
  const cos::Object* entry = dict.get(key);
  if (entry == nullptr) return std::nullopt;
  const cos::ObjectPtr resolved = document.resolve(*entry);
  const cos::Array* items = resolved->as_array();
  if (items == nullptr) return std::nullopt;
  cos::Array kept;
  bool dropped = false;
  for (const cos::Object& item : *items) {
    const auto id = item.as_reference();
    if (id && std::find(drop.begin(), drop.end(), *id) != drop.end())
      dropped = true;
    else
      kept.push_back(item);
  }
  if (!dropped) return std::nullopt;
  return kept;
}

std::expected<void, cos::Error> set_entry(cos::Document& document, cos::ObjectId id, std::string_view key,
                                          cos::Object value) {
  cos::Object copy = document.get_object(id.number)->clone();
  cos::Dictionary* dict = copy.dictionary_or_stream_dict_mut();
  if (dict == nullptr) return std::unexpected(cos::Error::not_a_dictionary(id));
  dict->set(key, std::move(value));
  document.set_object(id.number, id.generation, std::move(copy));
  return {};
}

}  // namespace

std::expected<void, FormError> delete_field(cos::Document& document, std::string_view full_name) {
  const FormModel model = build_form_model(document);
  const FormField* field = find_field(model, full_name);
  if (field == nullptr) return std::unexpected(FormError::no_such_field(std::string(full_name)));
  std::vector<cos::ObjectId> gone{field->object_id};
  for (const FormWidget& widget : field->widgets) gone.push_back(widget.object_id);

  for (const cos::ObjectId& page_id : page_ids(document)) {
    const cos::ObjectPtr page = document.get_object(page_id.number);
    const cos::Dictionary* page_dict = page->dictionary_or_stream_dict();
    if (page_dict == nullptr) continue;
    const auto kept = array_without(document, *page_dict, "Annots", gone);
    if (!kept) continue;
    if (auto set = set_entry(document, page_id, "Annots", cos::Object(*kept)); !set)
      return std::unexpected(FormError::cos(set.error()));
  }
  // Out of the field tree: the parent's Kids, or the form's Fields.
  const cos::ObjectPtr object = document.get_object(field->object_id.number);
  const cos::Dictionary* dict = object->dictionary_or_stream_dict();
  const auto parent = dict == nullptr ? std::nullopt : dict->get_reference("Parent");
  if (parent) {
    const cos::ObjectPtr parent_object = document.get_object(parent->number);
    if (const cos::Dictionary* parent_dict = parent_object->dictionary_or_stream_dict())
      if (const auto kept = array_without(document, *parent_dict, "Kids", gone))
        if (auto set = set_entry(document, *parent, "Kids", cos::Object(*kept)); !set)
          return std::unexpected(FormError::cos(set.error()));
  }
  const auto root = document.root_reference();
  if (!root) return {};
  const cos::ObjectPtr catalog = document.get_object(root->number);
  const cos::Dictionary* catalog_dict = catalog->dictionary_or_stream_dict();
  const cos::Object* acroform_entry = catalog_dict == nullptr ? nullptr : catalog_dict->get("AcroForm");
  if (acroform_entry == nullptr) return {};
  const cos::ObjectPtr acroform_object = document.resolve(*acroform_entry);
  const cos::Dictionary* acroform = acroform_object->dictionary_or_stream_dict();
  if (acroform == nullptr) return {};
  cos::Dictionary changed = *acroform;
  bool any = false;
  for (const char* key : {"Fields", "CO"}) {
    if (const auto kept = array_without(document, *acroform, key, gone)) {
      changed.set(key, cos::Object(*kept));
      any = true;
    }
  }
  if (!any) return {};
  if (const auto id = acroform_entry->as_reference()) {
    cos::Object copy = acroform_object->clone();
    if (cos::Dictionary* target = copy.dictionary_or_stream_dict_mut()) *target = std::move(changed);
    document.set_object(id->number, id->generation, std::move(copy));
  } else if (auto set = set_entry(document, *root, "AcroForm", cos::Object(std::move(changed))); !set) {
    return std::unexpected(FormError::cos(set.error()));
  }
  return {};
}

}  // namespace quill::forms
