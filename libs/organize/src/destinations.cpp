#include "organize/destinations.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include <cos/object_id_set.hpp>

#include "organize/object_edit.hpp"
#include "organize/outline.hpp"

namespace quill::organize {

namespace {

cos::ObjectPtr resolve(const cos::Document& document, const cos::Object& value) {
  if (auto id = value.as_reference()) return document.get_object(id->number);
  return std::make_shared<const cos::Object>(value.clone());
}

// The removed ids as a hash set: a deletion of many pages tests every
// destination against all of them.
class RemovedPages {
 public:
  explicit RemovedPages(std::span<const cos::ObjectId> ids) {
    for (cos::ObjectId id : ids) set_.insert(id);
  }
  bool contains(cos::ObjectId id) const { return set_.contains(id); }

 private:
  cos::ObjectIdSet set_;
};

bool leads_to_removed_page(const cos::Document& document, const cos::Object& value, const RemovedPages& removed) {
  cos::ObjectPtr resolved = resolve(document, value);
  if (const cos::Dictionary* dict = dictionary_of(*resolved)) {
    const cos::Object* d = dict->get("D");
    if (!d) return false;
    resolved = resolve(document, *d);
  }
  const cos::Array* array = resolved->as_array();
  if (!array || array->empty()) return false;
  auto page = array->front().as_reference();
  return page && removed.contains(*page);
}

bool prune_dictionary(const cos::Document& document, cos::Dictionary& dests, const RemovedPages& removed,
                      std::vector<cos::Bytes>& removed_names) {
  std::vector<cos::Bytes> dead;
  for (const auto& entry : dests.entries())
    if (leads_to_removed_page(document, entry.value, removed)) dead.push_back(entry.key);
  for (const auto& key : dead) {
    dests.remove(key);
    removed_names.push_back(key);
  }
  return !dead.empty();
}

bool prune_node(const cos::Document& document, cos::Dictionary& node, const RemovedPages& removed,
                std::vector<cos::Bytes>& removed_names, std::vector<cos::ObjectId>& stack) {
  bool changed = false;
  if (const cos::Object* names_entry = node.get("Names")) {
    cos::ObjectPtr names = resolve(document, *names_entry);
    if (const cos::Array* pairs = names->as_array()) {
      cos::Array kept;
      std::size_t i = 0;
      for (; i + 1 < pairs->size(); i += 2) {
        if (leads_to_removed_page(document, (*pairs)[i + 1], removed)) {
          cos::ObjectPtr key = resolve(document, (*pairs)[i]);
          if (const cos::String* s = key->as_string()) removed_names.push_back(s->bytes);
          continue;
        }
        kept.push_back((*pairs)[i]);
        kept.push_back((*pairs)[i + 1]);
      }
      if (i < pairs->size()) kept.push_back((*pairs)[i]);
      if (kept.size() < pairs->size()) {
        node.set("Names", cos::Object(std::move(kept)));
        changed = true;
      }
    }
  }
  if (const cos::Object* kids_entry = node.get("Kids")) {
    cos::ObjectPtr kids = resolve(document, *kids_entry);
    if (const cos::Array* array = kids->as_array())
      for (auto it = array->rbegin(); it != array->rend(); ++it)
        if (auto id = it->as_reference()) stack.push_back(*id);
  }
  return changed;
}

// Loads the object, replaces its dictionary and stores it back; a stream
// keeps its data.
Result<void> store_dictionary(cos::Document& document, cos::ObjectId id, cos::Dictionary dict) {
  cos::Object object = document.get_object(id.number)->clone();
  cos::Dictionary* target = dictionary_of(object);
  if (!target) return std::unexpected(Error::not_a_dictionary(id));
  *target = std::move(dict);
  document.set_object(id.number, id.generation, std::move(object));
  return {};
}

Result<std::optional<cos::Dictionary>> prune_tree(cos::Document& document, const cos::Object& root,
                                                  const RemovedPages& removed, std::vector<cos::Bytes>& removed_names) {
  std::vector<cos::ObjectId> stack;
  std::optional<cos::Dictionary> result;
  if (const cos::Dictionary* direct = root.as_dictionary()) {
    cos::Dictionary copy = direct->clone();
    if (prune_node(document, copy, removed, removed_names, stack)) result = std::move(copy);
  } else if (auto id = root.as_reference()) {
    stack.push_back(*id);
  }
  cos::ObjectIdSet visited;
  while (!stack.empty()) {
    cos::ObjectId id = stack.back();
    stack.pop_back();
    if (visited.insert(id)) continue;
    cos::ObjectPtr object = document.get_object(id.number);
    const cos::Dictionary* dict = dictionary_of(*object);
    if (!dict) continue;
    cos::Dictionary copy = dict->clone();
    if (prune_node(document, copy, removed, removed_names, stack))
      if (auto r = store_dictionary(document, id, std::move(copy)); !r) return std::unexpected(r.error());
  }
  return result;
}

bool is_go_to(const cos::Dictionary& action) {
  auto s = action.get_name("S");
  return s && *s == "GoTo";
}

// Step 1: the named destinations.
Result<void> prune_named_destinations(cos::Document& document, const RemovedPages& removed,
                                      std::vector<cos::Bytes>& removed_names) {
  const cos::Object* root = document.trailer.get("Root");
  if (!root || !root->is_reference()) return {};
  cos::ObjectId catalog_id = *root->as_reference();
  cos::ObjectPtr catalog_object = document.get_object(catalog_id.number);
  const cos::Dictionary* found = dictionary_of(*catalog_object);
  if (!found) return {};
  cos::Dictionary catalog = found->clone();

  if (const cos::Object* dests = catalog.get("Dests")) {
    if (const cos::Dictionary* direct = dests->as_dictionary()) {
      cos::Dictionary pruned = direct->clone();
      if (prune_dictionary(document, pruned, removed, removed_names))
        if (auto r = set_object_entry(document, catalog_id, "Dests", cos::Object(std::move(pruned))); !r) return r;
    } else if (auto id = dests->as_reference()) {
      cos::ObjectPtr object = document.get_object(id->number);
      if (const cos::Dictionary* dict = dictionary_of(*object)) {
        cos::Dictionary pruned = dict->clone();
        if (prune_dictionary(document, pruned, removed, removed_names))
          if (auto r = store_dictionary(document, *id, std::move(pruned)); !r) return r;
      }
    }
  }

  if (const cos::Object* names = catalog.get("Names")) {
    if (const cos::Dictionary* direct = names->as_dictionary()) {
      if (const cos::Object* tree = direct->get("Dests")) {
        auto new_root = prune_tree(document, *tree, removed, removed_names);
        if (!new_root) return std::unexpected(new_root.error());
        if (*new_root) {
          cos::Dictionary copy = direct->clone();
          copy.set("Dests", cos::Object(std::move(**new_root)));
          if (auto r = set_object_entry(document, catalog_id, "Names", cos::Object(std::move(copy))); !r) return r;
        }
      }
    } else if (auto id = names->as_reference()) {
      cos::ObjectPtr object = document.get_object(id->number);
      const cos::Dictionary* dict = dictionary_of(*object);
      if (const cos::Object* tree = dict ? dict->get("Dests") : nullptr) {
        auto new_root = prune_tree(document, *tree, removed, removed_names);
        if (!new_root) return std::unexpected(new_root.error());
        if (*new_root)
          if (auto r = set_object_entry(document, *id, "Dests", cos::Object(std::move(**new_root))); !r) return r;
      }
    }
  }
  return {};
}

}  // namespace

bool targets_removed_page(const cos::Document& document, const cos::Object& value,
                          std::span<const cos::ObjectId> removed) {
  return leads_to_removed_page(document, value, RemovedPages(removed));
}

bool DeadDestinationTest::is_dead(const cos::Object* value) const {
  if (!value) return false;
  cos::ObjectPtr resolved = resolve(document, *value);
  auto named = [&](const cos::Bytes& bytes) {
    return std::find(removed_names.begin(), removed_names.end(), bytes) != removed_names.end();
  };
  if (const cos::String* s = resolved->as_string()) return named(s->bytes);
  if (const cos::Name* n = resolved->as_name()) return named(n->bytes);
  return targets_removed_page(document, *resolved, removed_ids);
}

bool prune_dests_dictionary(const cos::Document& document, cos::Dictionary& dests,
                            std::span<const cos::ObjectId> removed, std::vector<cos::Bytes>& removed_names) {
  return prune_dictionary(document, dests, RemovedPages(removed), removed_names);
}

bool prune_name_tree_node(const cos::Document& document, cos::Dictionary& node, std::span<const cos::ObjectId> removed,
                          std::vector<cos::Bytes>& removed_names, std::vector<cos::ObjectId>& stack) {
  return prune_node(document, node, RemovedPages(removed), removed_names, stack);
}

Result<std::optional<cos::Dictionary>> prune_dests_name_tree(cos::Document& document, const cos::Object& root,
                                                             std::span<const cos::ObjectId> removed,
                                                             std::vector<cos::Bytes>& removed_names) {
  return prune_tree(document, root, RemovedPages(removed), removed_names);
}

Result<void> clear_destinations_to_removed_pages(cos::Document& document, std::span<const cos::ObjectId> removed,
                                                 std::span<const PageEntry> kept) {
  const RemovedPages removed_pages(removed);
  std::vector<cos::Bytes> removed_names;
  if (auto r = prune_named_destinations(document, removed_pages, removed_names); !r) return r;

  std::vector<cos::ObjectId> targets;
  if (auto root = outline_root(document)) {
    cos::ObjectIdSet visited;
    visited.insert(*root);
    std::vector<cos::ObjectId> work = {*root};
    while (!work.empty()) {
      cos::ObjectId node = work.back();
      work.pop_back();
      for (cos::ObjectId child : outline_children(document, node, visited)) {
        targets.push_back(child);
        work.push_back(child);
      }
    }
  }

  for (const PageEntry& page : kept) {
    cos::ObjectPtr object = document.get_object(page.id.number);
    const cos::Dictionary* dict = dictionary_of(*object);
    const cos::Object* annots_entry = dict ? dict->get("Annots") : nullptr;
    if (!annots_entry) continue;
    cos::ObjectPtr annots = resolve(document, *annots_entry);
    const cos::Array* array = annots->as_array();
    if (!array) continue;
    for (const cos::Object& element : *array) {
      auto id = element.as_reference();
      if (!id) continue;
      auto annotation = document.load_object(id->number);
      if (!annotation) continue;
      const cos::Dictionary* a = dictionary_of(**annotation);
      auto subtype = a ? a->get_name("Subtype") : std::nullopt;
      if (subtype && *subtype == "Link") targets.push_back(*id);
    }
  }

  // DeadDestinationTest's rule, over hash sets.
  const std::unordered_set<cos::Bytes> dead_names(removed_names.begin(), removed_names.end());
  auto is_dead = [&](const cos::Object* value) {
    if (!value) return false;
    cos::ObjectPtr resolved = resolve(document, *value);
    if (const cos::String* s = resolved->as_string()) return dead_names.contains(s->bytes);
    if (const cos::Name* n = resolved->as_name()) return dead_names.contains(n->bytes);
    return leads_to_removed_page(document, *resolved, removed_pages);
  };
  std::vector<std::pair<cos::ObjectId, std::string_view>> queue;
  for (cos::ObjectId target : targets) {
    cos::ObjectPtr object = document.get_object(target.number);
    const cos::Dictionary* dict = dictionary_of(*object);
    if (!dict) continue;
    if (is_dead(dict->get("Dest"))) queue.emplace_back(target, "Dest");
    if (const cos::Object* a = dict->get("A")) {
      cos::ObjectPtr action = resolve(document, *a);
      const cos::Dictionary* action_dict = dictionary_of(*action);
      if (action_dict && is_go_to(*action_dict) && is_dead(action_dict->get("D"))) queue.emplace_back(target, "A");
    }
  }

  if (const cos::Object* root = document.trailer.get("Root"); root && root->is_reference()) {
    cos::ObjectId catalog_id = *root->as_reference();
    cos::ObjectPtr catalog = document.get_object(catalog_id.number);
    const cos::Dictionary* dict = dictionary_of(*catalog);
    if (const cos::Object* open = dict ? dict->get("OpenAction") : nullptr) {
      cos::ObjectPtr action = resolve(document, *open);
      if (const cos::Dictionary* action_dict = dictionary_of(*action)) {
        if (is_go_to(*action_dict) && is_dead(action_dict->get("D")))
          queue.emplace_back(catalog_id, "OpenAction");
      } else if (is_dead(action.get())) {
        queue.emplace_back(catalog_id, "OpenAction");
      }
    }
  }

  for (const auto& [id, key] : queue) {
    cos::Object object = document.get_object(id.number)->clone();
    cos::Dictionary* dict = dictionary_of(object);
    if (!dict) return std::unexpected(Error::not_a_dictionary(id));
    dict->remove(key);
    document.set_object(id.number, id.generation, std::move(object));
  }
  return {};
}

}  // namespace quill::organize
