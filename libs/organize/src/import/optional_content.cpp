#include "organize/optional_content.hpp"

#include <optional>

#include "organize/object_edit.hpp"

namespace quill::organize {

namespace {

cos::ObjectPtr resolved(const cos::Document& document, const cos::Dictionary* dict, std::string_view key) {
  const cos::Object* value = dict ? dict->get(key) : nullptr;
  if (!value) return nullptr;
  return document.resolve(*value);
}

cos::Array array_entry(const cos::Document& document, const cos::Dictionary& dict, std::string_view key) {
  cos::ObjectPtr value = resolved(document, &dict, key);
  const cos::Array* array = value ? value->as_array() : nullptr;
  return array ? *array : cos::Array{};
}

bool contains(const cos::Array& list, const cos::Object& value) {
  for (const cos::Object& element : list)
    if (element.eq(value)) return true;
  return false;
}

}  // namespace

Result<void> register_optional_content(cos::Document& target, const cos::Document& source,
                                       std::span<const GroupPair> groups) {
  if (groups.empty()) return {};

  cos::Array source_off;
  if (auto root = source.root_reference()) {
    cos::ObjectPtr catalog = source.get_object(root->number);
    cos::ObjectPtr properties = resolved(source, dictionary_of(*catalog), "OCProperties");
    cos::ObjectPtr config = properties ? resolved(source, dictionary_of(*properties), "D") : nullptr;
    cos::ObjectPtr off = config ? resolved(source, dictionary_of(*config), "OFF") : nullptr;
    if (off && off->is_array()) source_off = *off->as_array();
  }

  auto root = target.root_reference();
  if (!root) return std::unexpected(Error::no_page_tree());
  cos::ObjectPtr catalog = target.get_object(root->number);
  const cos::Dictionary* catalog_dict = dictionary_of(*catalog);
  if (!catalog_dict) return std::unexpected(Error::no_page_tree());

  cos::Dictionary properties;
  std::optional<cos::ObjectId> properties_id;
  if (const cos::Object* value = catalog_dict->get("OCProperties")) {
    if (auto id = value->as_reference()) {
      properties_id = *id;
      cos::ObjectPtr loaded = target.get_object(id->number);
      if (const cos::Dictionary* dict = dictionary_of(*loaded)) properties = *dict;
    } else if (const cos::Dictionary* dict = value->as_dictionary()) {
      properties = *dict;
    }
  }

  cos::Array ocgs = array_entry(target, properties, "OCGs");
  cos::Dictionary config;
  if (cos::ObjectPtr d = resolved(target, &properties, "D")) {
    if (const cos::Dictionary* dict = dictionary_of(*d)) config = *dict;
  }
  cos::Array on = array_entry(target, config, "ON");
  cos::Array off = array_entry(target, config, "OFF");
  cos::Array order = array_entry(target, config, "Order");

  for (const auto& [source_group, target_group] : groups) {
    cos::Object t(target_group);
    if (contains(ocgs, t)) continue;
    ocgs.push_back(t);
    order.push_back(t);
    (contains(source_off, cos::Object(source_group)) ? off : on).push_back(t);
  }

  properties.set("OCGs", cos::Object(std::move(ocgs)));
  config.set("ON", cos::Object(std::move(on)));
  config.set("OFF", cos::Object(std::move(off)));
  config.set("Order", cos::Object(std::move(order)));
  properties.set("D", cos::Object(std::move(config)));

  if (properties_id) {
    target.set_object(properties_id->number, properties_id->generation, cos::Object(std::move(properties)));
    return {};
  }
  return set_object_entry(target, *root, "OCProperties", cos::Object(std::move(properties)));
}

}  // namespace quill::organize
