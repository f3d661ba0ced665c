#include "verification/protected_sets.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include <annot/page_walk.hpp>
#include <cos/text_string.hpp>

#include "sign/limits.hpp"

namespace quill::sign::detail {
namespace {

constexpr std::array<std::string_view, 7> resource_categories = {"Font",    "XObject", "ExtGState", "ColorSpace",
                                                                 "Pattern", "Shading", "Properties"};

const cos::Dictionary* dictionary_of(const cos::Object& object) { return object.dictionary_or_stream_dict(); }

// Records what a resource value reaches; every object met this way is no
// container (it may not merely gain entries).
struct ReferenceWalk {
  const cos::Document& document;
  const IdSet& excluded;
  RememberedObjects& map;

  void walk(const cos::Object& value, std::uint8_t depth) {
    if (depth > limits::resource_depth || map.size() >= limits::resource_objects) return;
    const cos::Object* object = &value;
    cos::ObjectPtr loaded;
    if (const auto id = value.as_reference()) {
      if (excluded.contains(*id)) return;
      if (const auto found = map.find(*id); found != map.end()) {
        found->second = false;
        return;
      }
      map.emplace(*id, false);
      loaded = document.get_object(id->number);
      object = loaded.get();
    }
    const auto next = static_cast<std::uint8_t>(depth + 1);
    if (const auto* array = object->as_array()) {
      for (const auto& element : *array) walk(element, next);
    } else if (const auto* dictionary = dictionary_of(*object)) {
      for (const auto& entry : dictionary->entries()) walk(entry.value, next);
    }
  }
};

// The /Resources value of a page, inherited from the nearest ancestor that
// has one; none past 64 nodes or on a loop.
std::optional<cos::Object> page_resources(const cos::Document& document, const cos::ObjectId& page) {
  IdSet visited;
  cos::ObjectId node = page;
  while (true) {
    if (!visited.insert(node).second || visited.size() > limits::resource_holders) return std::nullopt;
    const auto object = document.get_object(node.number);
    const auto* dictionary = dictionary_of(*object);
    if (!dictionary) return std::nullopt;
    if (const auto* resources = dictionary->get("Resources")) return resources->clone();
    const auto parent = dictionary->get("Parent");
    if (!parent || !parent->as_reference()) return std::nullopt;
    node = *parent->as_reference();
  }
}

void add_content_ids(const cos::Document& document, const cos::Dictionary& page, IdSet& ids) {
  const auto* contents = page.get("Contents");
  if (!contents) return;
  if (const auto* array = contents->as_array()) {
    for (const auto& element : *array)
      if (const auto id = element.as_reference()) ids.insert(*id);
  } else if (const auto id = contents->as_reference()) {
    const auto target = document.get_object(id->number);
    if (const auto* parts = target->as_array())
      for (const auto& element : *parts)
        if (const auto part = element.as_reference()) ids.insert(*part);
    ids.insert(*id);
  }
}

IdSet xfa_packets(const cos::Document& document) {
  IdSet ids;
  const auto acroform = acroform_entries(document);
  const auto* xfa = acroform ? acroform->get("XFA") : nullptr;
  if (!xfa) return ids;
  const auto resolved = document.resolve(*xfa);
  const auto* items = resolved->as_array();
  if (!items) return ids;
  for (std::size_t i = 0; i + 1 < items->size(); i += 2) {
    const auto name = document.resolve((*items)[i]);
    const auto id = (*items)[i + 1].as_reference();
    if (!name->as_string() || !id) continue;
    const auto text = cos::decode_text_string(name->as_string()->bytes);
    if (text == "form" || text == "datasets") ids.insert(*id);
  }
  return ids;
}

bool keys_among(const cos::Dictionary& dictionary, std::initializer_list<std::string_view> allowed) {
  return std::all_of(dictionary.entries().begin(), dictionary.entries().end(), [&](const cos::DictEntry& entry) {
    return std::find(allowed.begin(), allowed.end(), std::string_view(entry.key)) != allowed.end();
  });
}

// Whether a current /DSS object has the shape its role allows.
bool store_shape(const cos::Document& document, const cos::Object& object, DssRole role) {
  switch (role) {
    case DssRole::Store:
      return object.as_dictionary() && keys_among(*object.as_dictionary(), {"VRI", "OCSPs", "Certs", "CRLs", "Type"});
    case DssRole::List: {
      const auto* array = object.as_array();
      return array && std::all_of(array->begin(), array->end(), [&](const cos::Object& element) {
               const auto id = element.as_reference();
               return id && document.get_object(id->number)->as_stream();
             });
    }
    case DssRole::Data:
      return false;
    case DssRole::Vri: {
      const auto* dictionary = object.as_dictionary();
      return dictionary && std::all_of(dictionary->entries().begin(), dictionary->entries().end(),
                                       [&](const cos::DictEntry& entry) {
                                         return document.resolve(entry.value)->as_dictionary() != nullptr;
                                       });
    }
    case DssRole::VriEntry:
      return object.as_dictionary() &&
             keys_among(*object.as_dictionary(), {"TS", "TU", "CRL", "Cert", "OCSP", "Type"});
  }
  return false;
}

}  // namespace

std::optional<cos::Dictionary> acroform_entries(const cos::Document& document) {
  const auto root = document.root_reference();
  if (!root) return std::nullopt;
  const auto catalog = document.get_object(root->number);
  const auto* dictionary = dictionary_of(*catalog);
  const auto* acroform = dictionary ? dictionary->get("AcroForm") : nullptr;
  if (!acroform) return std::nullopt;
  const auto resolved = document.resolve(*acroform);
  if (const auto* entries = dictionary_of(*resolved)) return *entries;
  return std::nullopt;
}

std::vector<cos::ObjectId> annotation_ids(const cos::Document& document, const cos::Object* value) {
  std::vector<cos::ObjectId> ids;
  if (!value) return ids;
  const auto resolved = document.resolve(*value);
  if (const auto* array = resolved->as_array())
    for (const auto& element : *array)
      if (const auto id = element.as_reference()) ids.push_back(*id);
  return ids;
}

ProtectedSets protected_sets(const cos::Document& signed_revision) {
  ProtectedSets sets;
  const auto root = signed_revision.root_reference();
  if (const auto info = signed_revision.trailer.get("Info"); info && info->as_reference())
    sets.info_id = *info->as_reference();
  if (root) {
    const auto catalog = signed_revision.get_object(root->number);
    if (const auto* dictionary = dictionary_of(*catalog))
      if (const auto* metadata = dictionary->get("Metadata"); metadata && metadata->as_reference())
        sets.metadata_id = *metadata->as_reference();
  }
  sets.xfa_packet_ids = xfa_packets(signed_revision);

  const auto pages = annot::page_ids(signed_revision);
  if (!pages) return sets;
  for (const auto& page : *pages) {
    sets.page_object_ids.insert(page);
    const auto object = signed_revision.get_object(page.number);
    if (const auto* dictionary = dictionary_of(*object)) add_content_ids(signed_revision, *dictionary, sets.content_ids);
  }

  IdSet excluded = sets.page_object_ids;
  if (root) excluded.insert(*root);
  ReferenceWalk walk{signed_revision, excluded, sets.resource_map};
  for (const auto& page : *pages) {
    const auto value = page_resources(signed_revision, page);
    if (!value) continue;
    const auto resources = resolve_remembering(signed_revision, *value, sets.resource_map);
    const auto* dictionary = dictionary_of(resources);
    if (!dictionary) continue;
    for (const auto category : resource_categories) {
      const auto* entry = dictionary->get(category);
      if (!entry) continue;
      const auto members = resolve_remembering(signed_revision, *entry, sets.resource_map);
      if (const auto* inner = dictionary_of(members))
        for (const auto& member : inner->entries()) walk.walk(member.value, 0);
    }
  }
  return sets;
}

std::vector<std::pair<cos::ObjectId, DssRole>> dss_objects(const cos::Document& document) {
  std::vector<std::pair<cos::ObjectId, DssRole>> found;
  const auto root = document.root_reference();
  if (!root) return found;
  const auto catalog = document.get_object(root->number);
  const auto* dictionary = dictionary_of(*catalog);
  const auto* dss = dictionary ? dictionary->get("DSS") : nullptr;
  if (!dss) return found;

  std::vector<std::pair<cos::Object, DssRole>> stack;
  stack.emplace_back(dss->clone(), DssRole::Store);
  std::size_t taken = 0;
  while (!stack.empty() && taken++ < limits::store_items) {
    auto [value, role] = std::move(stack.back());
    stack.pop_back();
    cos::ObjectPtr object = std::make_shared<const cos::Object>(std::move(value));
    if (const auto id = object->as_reference()) {
      found.emplace_back(*id, role);
      object = document.get_object(id->number);
    }
    auto push = [&](const cos::Object& child, DssRole child_role) { stack.emplace_back(child.clone(), child_role); };
    switch (role) {
      case DssRole::Store:
        if (const auto* store = object->as_dictionary())
          for (const auto& entry : store->entries()) {
            if (entry.key == "VRI") push(entry.value, DssRole::Vri);
            if (entry.key == "OCSPs" || entry.key == "Certs" || entry.key == "CRLs") push(entry.value, DssRole::List);
          }
        break;
      case DssRole::List:
        if (const auto* list = object->as_array())
          for (const auto& element : *list) push(element, DssRole::Data);
        break;
      case DssRole::Data:
        break;
      case DssRole::Vri:
        if (const auto* vri = object->as_dictionary())
          for (const auto& entry : vri->entries()) push(entry.value, DssRole::VriEntry);
        break;
      case DssRole::VriEntry:
        if (const auto* entry_dictionary = object->as_dictionary())
          for (const auto& entry : entry_dictionary->entries()) {
            if (entry.key == "TS") push(entry.value, DssRole::Data);
            if (entry.key == "CRL" || entry.key == "OCSP" || entry.key == "Cert") push(entry.value, DssRole::List);
          }
        break;
    }
  }
  return found;
}

bool store_grew(const cos::Document& current, const cos::Document& signed_revision, const cos::Object& before,
                const cos::Object& now, std::uint8_t depth) {
  const auto* old_array = before.as_array();
  const auto* new_array = now.as_array();
  if (old_array && new_array) {
    if (new_array->size() < old_array->size()) return false;
    auto is_reference = [](const cos::Object& element) { return element.as_reference().has_value(); };
    if (std::all_of(old_array->begin(), old_array->end(), is_reference) &&
        std::all_of(new_array->begin(), new_array->end(), is_reference)) {
      IdSet kept;
      for (const auto& element : *new_array) kept.insert(*element.as_reference());
      return std::all_of(old_array->begin(), old_array->end(),
                         [&](const cos::Object& element) { return kept.contains(*element.as_reference()); });
    }
    if (old_array->size() > limits::store_array_elements || new_array->size() > limits::store_array_elements) return false;
    return std::all_of(old_array->begin(), old_array->end(), [&](const cos::Object& element) {
      return std::find(new_array->begin(), new_array->end(), element) != new_array->end();
    });
  }
  const auto* old_dictionary = before.as_dictionary();
  const auto* new_dictionary = now.as_dictionary();
  if (old_dictionary && new_dictionary) {
    for (const auto& entry : old_dictionary->entries()) {
      const auto* value = new_dictionary->get(entry.key);
      if (!value) return false;
      if (*value == entry.value) continue;
      if (depth > limits::store_compare_depth) return false;
      const auto old_value = signed_revision.resolve(entry.value);
      const auto new_value = current.resolve(*value);
      if (!store_grew(current, signed_revision, *old_value, *new_value, static_cast<std::uint8_t>(depth + 1)))
        return false;
    }
    return true;
  }
  return before == now;
}

std::unordered_set<std::uint32_t> accepted_store_numbers(const cos::Document& current,
                                                         const cos::Document& signed_revision) {
  std::unordered_set<std::uint32_t> signed_numbers;
  for (const auto& [id, role] : dss_objects(signed_revision)) signed_numbers.insert(id.number);
  std::unordered_set<std::uint32_t> accepted;
  for (const auto& [id, role] : dss_objects(current)) {
    const auto now = current.get_object(id.number);
    const bool shaped = store_shape(current, *now, role);
    if (!shaped) continue;
    const auto before = signed_revision.load_object(id.number);
    if (!before || (*before)->is_null()) {
      accepted.insert(id.number);
    } else if (signed_numbers.contains(id.number) && store_grew(current, signed_revision, **before, *now, 0)) {
      accepted.insert(id.number);
    }
  }
  return accepted;
}

}  // namespace quill::sign::detail
