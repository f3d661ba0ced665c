#include "render/layers.hpp"

#include <unordered_set>

#include "render/inspection_values.hpp"
#include "render/limits.hpp"

namespace quill::render {
namespace {

using IdSet = std::unordered_set<cos::ObjectId, cos::ObjectIdHash>;

// The references of a resolved array entry (elements as stored).
IdSet reference_set(const ObjectSource& source, const cos::Dictionary& dict, std::string_view key) {
  IdSet ids;
  const cos::Object* value = dict.get(key);
  if (value == nullptr) return ids;
  if (const cos::Array* array = resolve_or_self(source, *value).as_array()) {
    for (const cos::Object& element : *array) {
      if (auto id = element.as_reference()) ids.insert(*id);
    }
  }
  return ids;
}

const cos::Dictionary* default_configuration(const ObjectSource& source, const cos::Dictionary& catalog) {
  const cos::Dictionary* properties = entry_dictionary(source, catalog, "OCProperties");
  return properties != nullptr ? entry_dictionary(source, *properties, "D") : nullptr;
}

}  // namespace

void collect_layers(const InspectContext& context, const cos::Dictionary& catalog, DocumentInspection& report) {
  const ObjectSource& source = context.source;
  const cos::Dictionary* properties = entry_dictionary(source, catalog, "OCProperties");
  if (properties == nullptr) return;
  IdSet off, on;
  bool base_on = true;
  if (const cos::Dictionary* config = entry_dictionary(source, *properties, "D")) {
    off = reference_set(source, *config, "OFF");
    base_on = name_value(source, *config, "BaseState") != "OFF";
    on = reference_set(source, *config, "ON");
  }
  const cos::Object* ocgs = properties->get("OCGs");
  if (ocgs == nullptr) return;
  const cos::Array* array = resolve_or_self(source, *ocgs).as_array();
  if (array == nullptr) return;
  for (const cos::Object& element : *array) {
    const auto id = element.as_reference();
    if (!id) continue;
    const cos::Dictionary* layer = resolve_or_self(source, element).as_dictionary();
    if (layer == nullptr) continue;
    const bool visible = off.contains(*id) ? false : on.contains(*id) ? true : base_on;
    report.layers.push_back(LayerEntry{text_value(source, *layer, "Name").value_or("Layer"), *id, visible, visible});
  }
}

void collect_radio_groups(const InspectContext& context, const cos::Dictionary& catalog, DocumentInspection& report) {
  const ObjectSource& source = context.source;
  std::vector<std::vector<cos::ObjectId>> groups;
  const cos::Dictionary* config = default_configuration(source, catalog);
  const cos::Object* entry = config != nullptr ? config->get("RBGroups") : nullptr;
  const cos::Array* all = entry != nullptr ? resolve_or_self(source, *entry).as_array() : nullptr;
  std::uint64_t budget = radio_group_budget;
  if (all != nullptr) {
    for (const cos::Object& group_value : *all) {
      const cos::Array* group = resolve_or_self(source, group_value).as_array();
      if (group == nullptr) continue;
      if (budget == 0) break;
      std::vector<cos::ObjectId> ids;
      bool spent = false;
      for (const cos::Object& element : *group) {
        auto id = element.as_reference();
        if (!id) continue;
        ids.push_back(*id);
        if (--budget == 0) {
          spent = true;
          break;
        }
      }
      // A group cut by the budget stays, unless its first reference took
      // the last unit; a group of fewer than two is dropped either way.
      if (ids.size() >= 2) groups.push_back(std::move(ids));
      if (spent) break;
    }
  }
  report.radio_groups = std::move(groups);
}

}  // namespace quill::render
