#include "redact/shared_resources.hpp"

#include <optional>
#include <string>
#include <vector>

#include <cos/object_id_set.hpp>
#include <measure/page_list.hpp>

#include "redact/limits.hpp"
#include "redact/page_content.hpp"
#include "redact/resources.hpp"
#include "redact/seeded_hash.hpp"

namespace quill::redact {

namespace {

constexpr std::size_t max_tree_nodes = 1'000'000;
constexpr std::size_t max_forms = 1'000'000;
constexpr std::string_view shared_forms_failed = "redaction could not fully inspect shared form resources";

struct Owner {
  cos::ObjectId id;
  std::vector<cos::ObjectId> pages;
};

cos::Dictionary* mutable_dictionary(cos::Object& object) {
  if (cos::Dictionary* dict = object.as_dictionary_mut()) return dict;
  if (cos::Stream* stream = object.as_stream_mut()) return &stream->dict;
  return nullptr;
}

RedactError not_a_dictionary(cos::ObjectId id) {
  return RedactError::cos(cos::Error{cos::Error::NotADictionary{id.number, id.generation}});
}

// The resource dictionary an object's Resources entry resolves to.
std::optional<cos::Dictionary> resources_of(const cos::Document& document, const cos::Dictionary& holder) {
  const cos::Object* entry = holder.get("Resources");
  if (entry == nullptr) return std::nullopt;
  const cos::ObjectPtr resolved = document.resolve(*entry);
  const cos::Dictionary* dict = resolved->dictionary_or_stream_dict();
  if (dict == nullptr) return std::nullopt;
  return *dict;
}

struct Names {
  std::vector<cos::Bytes> xobjects;
  std::vector<cos::Bytes> properties;
  bool empty() const { return xobjects.empty() && properties.empty(); }
};

Names removed_names(const cos::Document& document, const cos::Dictionary& resources, const IdSet& removed,
                    std::span<const cos::Object> properties) {
  Names names;
  const cos::Dictionary xobjects = resource_subdictionary(document, resources, "XObject");
  for (const cos::DictEntry& entry : xobjects.entries())
    if (const auto id = entry.value.as_reference(); id && removed.contains(*id)) names.xobjects.push_back(entry.key);
  const cos::Dictionary lists = resource_subdictionary(document, resources, "Properties");
  for (const cos::DictEntry& entry : lists.entries())
    for (const cos::Object& value : properties)
      if (entry.value.eq(value)) {
        names.properties.push_back(entry.key);
        break;
      }
  return names;
}

// Sets Resources direct, so that a dictionary object other owners share stays.
std::expected<void, RedactError> store_resources(cos::Document& document, cos::ObjectId id, cos::Dictionary resources) {
  cos::Object copy = document.get_object(id.number)->clone();
  cos::Dictionary* dict = mutable_dictionary(copy);
  if (dict == nullptr) return std::unexpected(not_a_dictionary(id));
  dict->set("Resources", cos::Object(std::move(resources)));
  document.set_object(id.number, id.generation, std::move(copy));
  return {};
}

}  // namespace

std::expected<void, RedactError> clean_shared_resources(cos::Document& document,
                                                        std::span<const cos::ObjectId> removed_xobjects,
                                                        std::span<const cos::Object> removed_properties) {
  if (removed_xobjects.empty() && removed_properties.empty()) return {};
  IdSet removed(removed_xobjects.begin(), removed_xobjects.end());

  const auto root = document.root_reference();
  if (!root) return {};
  const cos::ObjectPtr catalog = document.get_object(root->number);
  const cos::Dictionary* catalog_dict = catalog->dictionary_or_stream_dict();
  if (catalog_dict == nullptr) return {};
  const auto pages_root = catalog_dict->get_reference("Pages");
  if (!pages_root) return {};

  std::vector<Owner> owners;
  {
    std::vector<std::pair<cos::ObjectId, std::optional<std::size_t>>> stack{{*pages_root, std::nullopt}};
    cos::ObjectIdSet visited;
    while (!stack.empty()) {
      auto [id, owner] = stack.back();
      stack.pop_back();
      if (visited.insert(id) || visited.size() > max_tree_nodes) continue;
      const cos::ObjectPtr node = document.get_object(id.number);
      const cos::Dictionary* dict = node->dictionary_or_stream_dict();
      if (dict == nullptr) continue;
      if (dict->contains_key("Resources")) {
        owners.push_back(Owner{id, {}});
        owner = owners.size() - 1;
      }
      const cos::Object* type = dict->get("Type");
      const bool intermediate =
          (type != nullptr && type->is_name("Pages")) ||
          (dict->contains_key("Kids") && (type == nullptr || !type->is_name("Page")));
      if (intermediate) {
        const cos::Object* kids_entry = dict->get("Kids");
        if (kids_entry == nullptr) continue;
        const cos::ObjectPtr kids = document.resolve(*kids_entry);
        if (const cos::Array* array = kids->as_array())
          for (const cos::Object& kid : *array)
            if (const auto kid_id = kid.as_reference()) stack.emplace_back(*kid_id, owner);
      } else if (owner) {
        owners[*owner].pages.push_back(id);
      }
    }
  }

  IdMap<std::size_t> page_numbers;
  {
    const std::vector<measure::PageEntry> list = measure::page_list(document);
    for (std::size_t i = 0; i < list.size(); ++i) page_numbers.emplace(list[i].id, i);
  }

  for (const Owner& owner : owners) {
    const cos::ObjectPtr object = document.get_object(owner.id.number);
    const cos::Dictionary* owner_dict = object->dictionary_or_stream_dict();
    if (owner_dict == nullptr) continue;
    std::optional<cos::Dictionary> resources = resources_of(document, *owner_dict);
    if (!resources) continue;
    const Names names = removed_names(document, *resources, removed, removed_properties);
    if (names.empty()) continue;

    std::vector<std::vector<cos::Bytes>> contents;
    for (const cos::ObjectId& page : owner.pages) {
      const cos::ObjectPtr page_object = document.get_object(page.number);
      const cos::Dictionary* page_dict = page_object->dictionary_or_stream_dict();
      const auto number = page_numbers.find(page);
      const std::size_t index = number == page_numbers.end() ? 0 : number->second;
      auto content = page_content_streams(document, page_dict == nullptr ? cos::Dictionary{} : *page_dict, index);
      if (!content) return std::unexpected(content.error());
      contents.push_back(std::move(content->pieces));
    }

    bool changed = false;
    cos::Dictionary xobjects = resource_subdictionary(document, *resources, "XObject");
    bool xobjects_changed = false;
    for (const cos::Bytes& name : names.xobjects) {
      bool painted = false;
      for (const std::vector<cos::Bytes>& pieces : contents) {
        cos::ObjectIdSet visited;
        const NameUse use = xobject_name_in_use(document, pieces, xobjects, name, 0, visited);
        if (use == NameUse::Undetermined) return std::unexpected(RedactError::not_verified(1));
        if (use == NameUse::Painted) {
          painted = true;
          break;
        }
      }
      if (!painted) {
        xobjects.remove(name);
        xobjects_changed = true;
      }
    }
    if (xobjects_changed) {
      resources->set("XObject", cos::Object(std::move(xobjects)));
      changed = true;
    }
    auto pruned = prune_shared_properties(document, *resources, names.properties, contents);
    if (!pruned) return std::unexpected(RedactError::cos(pruned.error()));
    changed = changed || *pruned;
    if (changed) {
      auto stored = store_resources(document, owner.id, std::move(*resources));
      if (!stored) return stored;
    }
  }

  // Forms with resources of their own, reached from every owner.
  std::vector<cos::Dictionary> stack;
  for (const Owner& owner : owners) {
    const cos::ObjectPtr object = document.get_object(owner.id.number);
    const cos::Dictionary* owner_dict = object->dictionary_or_stream_dict();
    if (owner_dict == nullptr) continue;
    if (auto resources = resources_of(document, *owner_dict)) stack.push_back(std::move(*resources));
  }
  cos::ObjectIdSet forms_seen;
  while (!stack.empty()) {
    const cos::Dictionary resources = std::move(stack.back());
    stack.pop_back();
    const cos::Dictionary named = resource_subdictionary(document, resources, "XObject");
    for (const cos::DictEntry& entry : named.entries()) {
      const auto id = entry.value.as_reference();
      if (!id) continue;
      if (forms_seen.insert(*id)) continue;
      if (forms_seen.size() > max_forms)
        return std::unexpected(RedactError::cos(cos::Error::syntax(std::string(shared_forms_failed), 0)));
      const cos::ObjectPtr object = document.get_object(id->number);
      const cos::Stream* stream = object->as_stream();
      if (stream == nullptr) continue;
      const cos::Object* subtype = stream->dict.get("Subtype");
      if (subtype == nullptr || !subtype->is_name("Form")) continue;
      std::optional<cos::Dictionary> form_resources = resources_of(document, stream->dict);
      if (!form_resources) continue;
      const Names names = removed_names(document, *form_resources, removed, removed_properties);
      if (names.empty()) {
        stack.push_back(std::move(*form_resources));
        continue;
      }
      auto decoded = stream->decode_lenient(limits::decode_limit);
      if (!decoded) return std::unexpected(RedactError::cos(decoded.error()));
      const std::vector<cos::Bytes> pieces{cos::Bytes(decoded->begin(), decoded->end())};
      bool changed = false;
      cos::Dictionary xobjects = resource_subdictionary(document, *form_resources, "XObject");
      bool xobjects_changed = false;
      for (const cos::Bytes& name : names.xobjects) {
        cos::ObjectIdSet visited;
        const NameUse use = xobject_name_in_use(document, pieces, xobjects, name, 0, visited);
        if (use == NameUse::Undetermined)
          return std::unexpected(RedactError::cos(cos::Error::syntax(std::string(shared_forms_failed), 0)));
        if (use == NameUse::NotPainted) {
          xobjects.remove(name);
          xobjects_changed = true;
        }
      }
      if (xobjects_changed) {
        form_resources->set("XObject", cos::Object(std::move(xobjects)));
        changed = true;
      }
      const std::vector<std::vector<cos::Bytes>> contents{pieces};
      auto pruned = prune_shared_properties(document, *form_resources, names.properties, contents);
      if (!pruned) return std::unexpected(RedactError::cos(pruned.error()));
      changed = changed || *pruned;
      if (changed) {
        auto stored = store_resources(document, *id, *form_resources);
        if (!stored) return stored;
      }
      stack.push_back(std::move(*form_resources));
    }
  }
  return {};
}

}  // namespace quill::redact
