#include "redact/local_resources.hpp"

#include <map>
#include <set>

#include <cos/object_id_set.hpp>
#include <measure/page_list.hpp>

namespace quill::redact {

namespace {

constexpr std::size_t max_parent_steps = 4096;

const cos::Dictionary* dictionary_of(const cos::ObjectPtr& object) {
  return object == nullptr ? nullptr : object->dictionary_or_stream_dict();
}

cos::Dictionary* mutable_dictionary(cos::Object& object) {
  if (cos::Dictionary* dict = object.as_dictionary_mut()) return dict;
  if (cos::Stream* stream = object.as_stream_mut()) return &stream->dict;
  return nullptr;
}

cos::Error not_a_dictionary(cos::ObjectId id) { return cos::Error{cos::Error::NotADictionary{id.number, id.generation}}; }

// Loads, changes and stores an object that must be a dictionary or stream.
template <class F>
std::expected<void, cos::Error> rewrite_object(cos::Document& document, cos::ObjectId id, F&& change) {
  cos::Object copy = document.get_object(id.number)->clone();
  cos::Dictionary* dict = mutable_dictionary(copy);
  if (dict == nullptr) return std::unexpected(not_a_dictionary(id));
  change(*dict);
  document.set_object(id.number, id.generation, std::move(copy));
  return {};
}

struct Recorded {
  cos::Object value;  // the reference the pages received
  bool created = false;
};

}  // namespace

ResourcesHolder resources_holder(const cos::Document& document, cos::ObjectId page) {
  const cos::ObjectPtr object = document.get_object(page.number);
  const cos::Dictionary* dict = dictionary_of(object);
  if (dict == nullptr) return {};
  auto parent = dict->get_reference("Parent");
  if (!parent) return {};
  cos::ObjectIdSet visited;
  while (true) {
    if (visited.insert(*parent) || visited.size() > max_parent_steps) return {ResourcesHolder::Kind::Stopped, {}};
    const cos::ObjectPtr ancestor = document.get_object(parent->number);
    const cos::Dictionary* node = dictionary_of(ancestor);
    if (node == nullptr) return {ResourcesHolder::Kind::Stopped, {}};
    if (node->contains_key("Resources")) return {ResourcesHolder::Kind::Found, *parent};
    parent = node->get_reference("Parent");
    if (!parent) return {};
  }
}

std::expected<void, cos::Error> localize_page_resources(cos::Document& document,
                                                        std::span<const std::size_t> pages) {
  std::map<cos::ObjectId, Recorded> holders;  // ordered, so output never depends on hashing
  // Phase 1 changes only the listed pages' own entries, so one list serves.
  const std::vector<measure::PageEntry> list = measure::page_list(document);
  for (const std::size_t index : pages) {
    if (index >= list.size()) continue;
    const measure::PageEntry& entry = list[index];
    const cos::Object* inherited_entry = entry.dictionary.get("Resources");
    if (inherited_entry == nullptr) continue;
    const cos::Object inherited = *inherited_entry;
    const cos::ObjectPtr page_object = document.get_object(entry.id.number);
    const cos::Dictionary* own = dictionary_of(page_object);
    if (own == nullptr || own->contains_key("Resources")) continue;

    std::optional<cos::Object> value;
    const ResourcesHolder holder = resources_holder(document, entry.id);
    if (holder.kind == ResourcesHolder::Kind::Found) {
      const cos::ObjectPtr ancestor = document.get_object(holder.ancestor.number);
      const cos::Dictionary* node = dictionary_of(ancestor);
      const cos::Object* held = node == nullptr ? nullptr : node->get("Resources");
      if (held != nullptr && held->eq(inherited)) {
        if (auto it = holders.find(holder.ancestor); it != holders.end()) {
          value = it->second.value;
        } else {
          Recorded recorded;
          if (inherited.is_reference()) {
            recorded.value = inherited;
          } else {
            recorded.value = cos::Object::reference(document.add_object(inherited.clone()));
            recorded.created = true;
          }
          value = recorded.value;
          holders.emplace(holder.ancestor, std::move(recorded));
        }
      }
    }
    if (!value)
      value = inherited.is_reference() ? inherited : cos::Object::reference(document.add_object(inherited.clone()));
    auto stored = rewrite_object(document, entry.id, [&](cos::Dictionary& dict) { dict.set("Resources", *value); });
    if (!stored) return stored;
  }
  if (holders.empty()) return {};

  std::set<cos::ObjectId> keep;
  for (const measure::PageEntry& entry : measure::page_list(document)) {
    if (!entry.dictionary.contains_key("Resources")) continue;
    const cos::ObjectPtr page_object = document.get_object(entry.id.number);
    const cos::Dictionary* own = dictionary_of(page_object);
    if (own == nullptr || own->contains_key("Resources")) continue;
    const ResourcesHolder holder = resources_holder(document, entry.id);
    if (holder.kind == ResourcesHolder::Kind::Found) {
      if (holders.contains(holder.ancestor)) keep.insert(holder.ancestor);
    } else {
      // Which ancestor the page depends on can't be told: keep them all.
      for (const auto& [id, recorded] : holders) keep.insert(id);
    }
  }
  for (const auto& [id, recorded] : holders) {
    if (keep.contains(id)) {
      if (!recorded.created) continue;
      auto stored = rewrite_object(document, id, [&](cos::Dictionary& dict) { dict.set("Resources", recorded.value); });
      if (!stored) return stored;
    } else {
      auto stored = rewrite_object(document, id, [](cos::Dictionary& dict) { dict.remove("Resources"); });
      if (!stored) return stored;
    }
  }
  return {};
}

}  // namespace quill::redact
