#include "redact/structure_cleanup.hpp"

#include <optional>
#include <vector>

#include <cos/object_id_set.hpp>

namespace quill::redact {

namespace {

constexpr std::size_t max_tree_objects = 2'000'000;
constexpr std::size_t max_page_climb = 256;

RedactError not_cleanable() { return RedactError{RedactError::TagsNotCleanable{}}; }
RedactError not_a_dictionary(cos::ObjectId id) {
  return RedactError::cos(cos::Error{cos::Error::NotADictionary{id.number, id.generation}});
}

cos::Dictionary* mutable_dictionary(cos::Object& object) {
  if (cos::Dictionary* dict = object.as_dictionary_mut()) return dict;
  if (cos::Stream* stream = object.as_stream_mut()) return &stream->dict;
  return nullptr;
}

bool has_alternate(const cos::Dictionary& dict) {
  return dict.contains_key("Alt") || dict.contains_key("ActualText") || dict.contains_key("E");
}

struct ParentLink {
  std::optional<cos::ObjectId> parent;
  bool below_in_place_alternate = false;
};

struct Entry {
  cos::Object object;
  std::optional<cos::ObjectId> page;
  std::optional<cos::ObjectId> parent;
  bool below_in_place_alternate = false;
};

struct ElementRewrite {
  cos::Dictionary original;
  cos::ObjectId id;
  std::optional<cos::ObjectId> page;
  bool content_changed = false;
};

using ParentMap = IdMap<std::vector<ParentLink>>;
using PageMemo = IdMap<std::optional<cos::ObjectId>>;

struct Kids {
  std::vector<cos::Object> items;
  bool array = false;
};

Kids element_kids(const cos::Document& document, const cos::Dictionary& element) {
  Kids kids;
  const cos::Object* k = element.get("K");
  if (k == nullptr) return kids;
  const cos::ObjectPtr resolved = document.resolve(*k);
  if (const cos::Array* array = resolved->as_array()) {
    kids.items = *array;
    kids.array = true;
  } else {
    kids.items.push_back(*k);
  }
  return kids;
}

std::vector<cos::Object> tree_node_children(const cos::Dictionary& node) {
  std::vector<cos::Object> children;
  for (const char* key : {"Nums", "Names", "Kids"})
    if (const cos::Object* value = node.get(key)) children.push_back(*value);
  return children;
}

void write_kids(cos::Dictionary& element, const Kids& kids, std::vector<cos::Object> remaining) {
  if (kids.array)
    element.set("K", cos::Object(cos::Array(std::move(remaining))));
  else if (remaining.empty())
    element.remove("K");
  else
    element.set("K", std::move(remaining.front()));
}

std::optional<std::int64_t> kid_mcid_on_page(const cos::Document& document, const cos::Object& kid,
                                             std::optional<cos::ObjectId> working, cos::ObjectId page,
                                             const ContentScope& scope) {
  const cos::ObjectPtr resolved = document.resolve(kid);
  const bool page_scope = std::holds_alternative<ContentScope::Page>(scope.kind);
  if (const cos::Dictionary* dict = resolved->dictionary_or_stream_dict()) {
    const cos::Object* type = dict->get("Type");
    if (type == nullptr || !type->is_name("MCR")) return std::nullopt;
    if (const auto pg = dict->get_reference("Pg")) working = pg;
    const cos::Object* stm_entry = dict->get("Stm");
    const std::optional<cos::ObjectId> stm = stm_entry == nullptr ? std::nullopt : stm_entry->as_reference();
    if (!working || *working != page) return std::nullopt;
    if (page_scope) {
      if (stm) return std::nullopt;
    } else {
      if (!stm || *stm != std::get<ContentScope::ReplacedForm>(scope.kind).old) return std::nullopt;
    }
    return dict->get_integer("MCID");
  }
  if (const auto value = resolved->as_integer()) {
    if (page_scope && working && *working == page) return *value;
  }
  return std::nullopt;
}

bool kid_refers_to_removed(const cos::Document& document, const cos::Object& kid, const IdSet& removed) {
  const cos::ObjectPtr resolved = document.resolve(kid);
  const cos::Dictionary* dict = resolved->dictionary_or_stream_dict();
  if (dict == nullptr) return false;
  const cos::Object* type = dict->get("Type");
  if (type == nullptr || !type->is_name("OBJR")) return false;
  const cos::Object* obj = dict->get("Obj");
  const auto id = obj == nullptr ? std::nullopt : obj->as_reference();
  return id && removed.contains(*id);
}

std::expected<std::optional<cos::ObjectId>, RedactError> element_page(const cos::Document& document,
                                                                      const cos::Dictionary& element,
                                                                      PageMemo& memo) {
  auto current = element.get_reference("P");
  if (!current) return std::optional<cos::ObjectId>{};
  std::vector<cos::ObjectId> chain;
  std::optional<cos::ObjectId> result;
  while (true) {
    if (auto it = memo.find(*current); it != memo.end()) {
      result = it->second;
      break;
    }
    if (chain.size() >= max_page_climb) return std::unexpected(not_cleanable());
    for (const cos::ObjectId& seen : chain)
      if (seen == *current) return std::unexpected(not_cleanable());
    chain.push_back(*current);
    const cos::ObjectPtr object = document.get_object(current->number);
    const cos::Dictionary* dict = object->dictionary_or_stream_dict();
    if (dict == nullptr) break;
    if (const auto pg = dict->get_reference("Pg")) {
      result = pg;
      break;
    }
    current = dict->get_reference("P");
    if (!current) break;
  }
  for (const cos::ObjectId& id : chain) memo[id] = result;
  return result;
}

std::expected<std::size_t, RedactError> strip_ancestor_alternates(cos::Document& document,
                                                                  const std::vector<cos::ObjectId>& elements,
                                                                  const ParentMap& parents) {
  cos::ObjectIdSet visited;
  for (const cos::ObjectId& id : elements) visited.insert(id);
  std::vector<cos::ObjectId> work(elements.begin(), elements.end());
  std::size_t count = 0;
  while (!work.empty()) {
    const cos::ObjectId id = work.back();
    work.pop_back();
    std::vector<cos::ObjectId> above;
    const cos::ObjectPtr object = document.get_object(id.number);
    if (const cos::Dictionary* dict = object->dictionary_or_stream_dict())
      if (const auto p = dict->get_reference("P")) above.push_back(*p);
    if (auto it = parents.find(id); it != parents.end()) {
      for (const ParentLink& link : it->second) {
        if (link.below_in_place_alternate) return std::unexpected(not_cleanable());
        if (link.parent) above.push_back(*link.parent);
      }
    }
    for (const cos::ObjectId& parent : above) {
      if (visited.insert(parent)) continue;
      if (visited.size() > max_tree_objects) return std::unexpected(not_cleanable());
      const cos::ObjectPtr loaded = document.get_object(parent.number);
      const cos::Dictionary* dict = loaded->dictionary_or_stream_dict();
      if (dict == nullptr || !dict->contains_key("S")) continue;
      if (has_alternate(*dict)) {
        cos::Object copy = document.get_object(parent.number)->clone();
        cos::Dictionary* writable = mutable_dictionary(copy);
        if (writable == nullptr) return std::unexpected(not_a_dictionary(parent));
        writable->remove("Alt");
        writable->remove("ActualText");
        writable->remove("E");
        document.set_object(parent.number, parent.generation, std::move(copy));
        ++count;
      }
      work.push_back(parent);
    }
  }
  return count;
}

// The structure tree root, or none when the document has no usable one.
std::optional<cos::Dictionary> tree_root(const cos::Document& document) {
  const auto root = document.root_reference();
  if (!root) return std::nullopt;
  const cos::ObjectPtr catalog = document.get_object(root->number);
  const cos::Dictionary* catalog_dict = catalog->dictionary_or_stream_dict();
  if (catalog_dict == nullptr) return std::nullopt;
  const cos::Object* entry = catalog_dict->get("StructTreeRoot");
  if (entry == nullptr) return std::nullopt;
  const cos::ObjectPtr resolved = document.resolve(*entry);
  const cos::Dictionary* dict = resolved->dictionary_or_stream_dict();
  if (dict == nullptr) return std::nullopt;
  return *dict;
}

// The walk shared by both operations. `visit_element` is called for every
// structure element reached (indirect: with its id); it returns an error to
// stop, and is given the page for the kids.
struct Walk {
  const cos::Document& document;
  ParentMap parents;
  cos::ObjectIdSet visited;
  std::vector<Entry> stack;
};

}  // namespace

std::expected<std::size_t, RedactError> clean_tags_for_marked_content(cos::Document& document, cos::ObjectId page,
                                                                      const ContentScope& scope,
                                                                      const McidChanges& changes) {
  const bool page_scope = std::holds_alternative<ContentScope::Page>(scope.kind);
  if (changes.changed.empty() && page_scope) return 0;
  const auto root = tree_root(document);
  if (!root) return 0;

  Walk walk{document, {}, {}, {}};
  for (const char* key : {"IDTree", "ParentTree", "K"})
    if (const cos::Object* value = root->get(key)) walk.stack.push_back(Entry{*value, {}, {}, false});
  PageMemo memo;
  std::vector<ElementRewrite> queue;

  // Whether a kid's MCID counts for an in-place element.
  auto refers = [&](std::optional<std::int64_t> mcid) {
    if (!mcid) return false;
    if (!page_scope) return true;
    return changes.changed.contains(*mcid) || changes.emptied.contains(*mcid);
  };
  auto page_of = [&](const cos::Dictionary& element,
                     const Entry& entry) -> std::expected<std::optional<cos::ObjectId>, RedactError> {
    if (const auto pg = element.get_reference("Pg")) return pg;
    if (entry.page) return entry.page;
    return element_page(document, element, memo);
  };

  while (!walk.stack.empty()) {
    Entry entry = std::move(walk.stack.back());
    walk.stack.pop_back();
    if (const cos::Array* array = entry.object.as_array()) {
      for (const cos::Object& element : *array)
        walk.stack.push_back(Entry{element, entry.page, entry.parent, entry.below_in_place_alternate});
      continue;
    }
    if (const cos::Dictionary* dict = entry.object.as_dictionary()) {
      if (dict->contains_key("S")) {
        auto element_page_id = page_of(*dict, entry);
        if (!element_page_id) return std::unexpected(element_page_id.error());
        const Kids kids = element_kids(document, *dict);
        for (const cos::Object& kid : kids.items)
          if (refers(kid_mcid_on_page(document, kid, *element_page_id, page, scope)))
            return std::unexpected(not_cleanable());
        const bool below = entry.below_in_place_alternate || has_alternate(*dict);
        for (const cos::Object& kid : kids.items) walk.stack.push_back(Entry{kid, *element_page_id, entry.parent, below});
      } else {
        for (cos::Object& child : tree_node_children(*dict))
          walk.stack.push_back(Entry{std::move(child), entry.page, entry.parent, entry.below_in_place_alternate});
      }
      continue;
    }
    const auto id = entry.object.as_reference();
    if (!id) continue;
    walk.parents[*id].push_back(ParentLink{entry.parent, entry.below_in_place_alternate});
    if (walk.visited.insert(*id)) continue;
    if (walk.visited.size() > max_tree_objects) return std::unexpected(not_cleanable());
    const cos::ObjectPtr object = document.get_object(id->number);
    if (const cos::Array* array = object->as_array()) {
      for (const cos::Object& element : *array)
        walk.stack.push_back(Entry{element, entry.page, entry.parent, entry.below_in_place_alternate});
      continue;
    }
    const cos::Dictionary* dict = object->dictionary_or_stream_dict();
    if (dict == nullptr) continue;
    if (!dict->contains_key("S")) {
      for (cos::Object& child : tree_node_children(*dict))
        walk.stack.push_back(Entry{std::move(child), entry.page, entry.parent, entry.below_in_place_alternate});
      continue;
    }
    auto element_page_id = page_of(*dict, entry);
    if (!element_page_id) return std::unexpected(element_page_id.error());
    const Kids kids = element_kids(document, *dict);
    bool queue_it = false;
    bool changed = false;
    for (const cos::Object& kid : kids.items) {
      const auto mcid = kid_mcid_on_page(document, kid, *element_page_id, page, scope);
      if (!mcid) continue;
      if (page_scope) {
        if (changes.changed.contains(*mcid)) queue_it = changed = true;
      } else {
        queue_it = true;
        if (changes.changed.contains(*mcid)) changed = true;
      }
    }
    if (queue_it) queue.push_back(ElementRewrite{*dict, *id, *element_page_id, changed});
    for (const cos::Object& kid : kids.items) walk.stack.push_back(Entry{kid, *element_page_id, *id, false});
  }

  std::size_t count = 0;
  std::vector<cos::ObjectId> changed_elements;
  for (const ElementRewrite& rewrite : queue) {
    const Kids kids = element_kids(document, rewrite.original);
    std::vector<cos::Object> remaining;
    for (const cos::Object& kid : kids.items) {
      const auto mcid = kid_mcid_on_page(document, kid, rewrite.page, page, scope);
      if (!mcid) {
        remaining.push_back(kid);
        continue;
      }
      if (!changes.emptied.empty() && changes.emptied.contains(*mcid)) continue;
      if (const auto* replaced = std::get_if<ContentScope::ReplacedForm>(&scope.kind)) {
        auto redirect = [&](cos::Dictionary& mcr) {
          mcr.set("Stm", cos::Object(replaced->create));
          if (const auto own = mcr.get_reference("StmOwn"); own && *own == replaced->old)
            mcr.set("StmOwn", cos::Object(replaced->create));
        };
        if (const auto kid_id = kid.as_reference()) {
          cos::Object target = document.get_object(kid_id->number)->clone();
          cos::Dictionary* target_dict = mutable_dictionary(target);
          if (target_dict == nullptr) return std::unexpected(not_a_dictionary(*kid_id));
          redirect(*target_dict);
          document.set_object(kid_id->number, kid_id->generation, std::move(target));
          remaining.push_back(kid);
        } else {
          cos::Object copy = kid.clone();
          if (cos::Dictionary* mcr = copy.as_dictionary_mut()) redirect(*mcr);
          remaining.push_back(std::move(copy));
        }
        continue;
      }
      remaining.push_back(kid);
    }
    cos::Object element = document.get_object(rewrite.id.number)->clone();
    cos::Dictionary* dict = mutable_dictionary(element);
    if (dict == nullptr) return std::unexpected(not_a_dictionary(rewrite.id));
    if (rewrite.content_changed) {
      dict->remove("Alt");
      dict->remove("ActualText");
      dict->remove("E");
    }
    write_kids(*dict, kids, std::move(remaining));
    document.set_object(rewrite.id.number, rewrite.id.generation, std::move(element));
    if (rewrite.content_changed) {
      changed_elements.push_back(rewrite.id);
      const cos::ObjectPtr after = document.get_object(rewrite.id.number);
      const cos::Dictionary* after_dict = after->dictionary_or_stream_dict();
      if (after_dict == nullptr || !after_dict->eq(rewrite.original)) ++count;
    }
  }
  auto cleared = strip_ancestor_alternates(document, changed_elements, walk.parents);
  if (!cleared) return std::unexpected(cleared.error());
  return count + *cleared;
}

std::expected<std::size_t, RedactError> clean_tags_for_removed_objects(cos::Document& document,
                                                                       const IdSet& removed) {
  if (removed.empty()) return 0;
  const auto root = tree_root(document);
  if (!root) return 0;

  Walk walk{document, {}, {}, {}};
  for (const char* key : {"K", "ParentTree", "IDTree"})
    if (const cos::Object* value = root->get(key)) walk.stack.push_back(Entry{*value, {}, {}, false});
  std::vector<cos::ObjectId> queue;

  while (!walk.stack.empty()) {
    Entry entry = std::move(walk.stack.back());
    walk.stack.pop_back();
    if (const cos::Array* array = entry.object.as_array()) {
      for (const cos::Object& element : *array)
        walk.stack.push_back(Entry{element, {}, entry.parent, entry.below_in_place_alternate});
      continue;
    }
    if (const cos::Dictionary* dict = entry.object.as_dictionary()) {
      if (dict->contains_key("S")) {
        const Kids kids = element_kids(document, *dict);
        for (const cos::Object& kid : kids.items)
          if (kid_refers_to_removed(document, kid, removed)) return std::unexpected(not_cleanable());
        const bool below = entry.below_in_place_alternate || has_alternate(*dict);
        for (const cos::Object& kid : kids.items) walk.stack.push_back(Entry{kid, {}, entry.parent, below});
      } else {
        for (cos::Object& child : tree_node_children(*dict))
          walk.stack.push_back(Entry{std::move(child), {}, entry.parent, entry.below_in_place_alternate});
      }
      continue;
    }
    const auto id = entry.object.as_reference();
    if (!id) continue;
    walk.parents[*id].push_back(ParentLink{entry.parent, entry.below_in_place_alternate});
    if (walk.visited.insert(*id)) continue;
    if (walk.visited.size() > max_tree_objects) return std::unexpected(not_cleanable());
    const cos::ObjectPtr object = document.get_object(id->number);
    if (const cos::Array* array = object->as_array()) {
      for (const cos::Object& element : *array)
        walk.stack.push_back(Entry{element, {}, entry.parent, entry.below_in_place_alternate});
      continue;
    }
    const cos::Dictionary* dict = object->dictionary_or_stream_dict();
    if (dict == nullptr) continue;
    if (!dict->contains_key("S")) {
      for (cos::Object& child : tree_node_children(*dict))
        walk.stack.push_back(Entry{std::move(child), {}, entry.parent, entry.below_in_place_alternate});
      continue;
    }
    const Kids kids = element_kids(document, *dict);
    for (const cos::Object& kid : kids.items) {
      if (kid_refers_to_removed(document, kid, removed)) {
        queue.push_back(*id);
        break;
      }
    }
    for (const cos::Object& kid : kids.items) walk.stack.push_back(Entry{kid, {}, *id, false});
  }

  std::size_t count = 0;
  for (const cos::ObjectId& id : queue) {
    const cos::ObjectPtr current = document.get_object(id.number);
    const cos::Dictionary* current_dict = current->dictionary_or_stream_dict();
    if (current_dict == nullptr) return std::unexpected(not_a_dictionary(id));
    const Kids kids = element_kids(document, *current_dict);
    std::vector<cos::Object> remaining;
    for (const cos::Object& kid : kids.items) {
      if (kid_refers_to_removed(document, kid, removed))
        ++count;
      else
        remaining.push_back(kid);
    }
    cos::Object element = document.get_object(id.number)->clone();
    cos::Dictionary* dict = mutable_dictionary(element);
    if (dict == nullptr) return std::unexpected(not_a_dictionary(id));
    write_kids(*dict, kids, std::move(remaining));
    for (const char* key : {"Alt", "ActualText", "T", "E"}) dict->remove(key);
    document.set_object(id.number, id.generation, std::move(element));
  }
  auto cleared = strip_ancestor_alternates(document, queue, walk.parents);
  if (!cleared) return std::unexpected(cleared.error());
  return count;
}

}  // namespace quill::redact
