#include "organize/destination_remap.hpp"

#include <functional>
#include <utility>
#include <vector>

#include <cos/object_id_set.hpp>

#include "organize/limits.hpp"
#include "organize/object_edit.hpp"

namespace quill::organize {

namespace {

std::optional<cos::ObjectId> catalog_id(const cos::Document& document) {
  const cos::Object* root = document.trailer.get("Root");
  if (!root || !root->is_reference()) return std::nullopt;
  return root->as_reference();
}

// Visits the (key, value) pairs of a name tree in tree order: a node's own
// /Names before its kids. The visitor returns true to stop.
void walk_name_tree(const cos::Document& document, const cos::Object& start,
                    const std::function<bool(const cos::Bytes&, const cos::Object&)>& visit) {
  struct Item {
    cos::ObjectPtr node;
    std::uint8_t level;
  };
  std::vector<Item> stack;
  stack.push_back({document.resolve(start), 0});
  cos::ObjectIdSet visited;
  std::size_t nodes = 0;
  while (!stack.empty()) {
    Item item = std::move(stack.back());
    stack.pop_back();
    if (item.level >= limits::name_tree_levels || ++nodes > limits::name_tree_nodes) continue;
    const cos::Dictionary* dict = dictionary_of(*item.node);
    if (!dict) continue;
    if (const cos::Object* names_value = dict->get("Names")) {
      cos::ObjectPtr names = document.resolve(*names_value);
      if (const cos::Array* pairs = names->as_array()) {
        for (std::size_t i = 0; i + 1 < pairs->size(); i += 2) {
          cos::ObjectPtr key = document.resolve((*pairs)[i]);
          const cos::String* text = key->as_string();
          if (!text) continue;
          if (visit(text->bytes, (*pairs)[i + 1])) return;
        }
      }
    }
    const cos::Object* kids_value = dict->get("Kids");
    if (!kids_value) continue;
    cos::ObjectPtr kids = document.resolve(*kids_value);
    const cos::Array* array = kids->as_array();
    if (!array) continue;
    // Pushed in reverse so that the first kid is searched first.
    for (auto it = array->rbegin(); it != array->rend(); ++it) {
      if (auto id = it->as_reference()) {
        if (visited.insert(*id)) continue;
      }
      stack.push_back({document.resolve(*it), static_cast<std::uint8_t>(item.level + 1)});
    }
  }
}

std::optional<cos::Object> names_tree_root(const cos::Document& document, const cos::Dictionary& catalog) {
  const cos::Object* names_value = catalog.get("Names");
  if (!names_value) return std::nullopt;
  cos::ObjectPtr names = document.resolve(*names_value);
  const cos::Dictionary* dict = dictionary_of(*names);
  if (!dict) return std::nullopt;
  const cos::Object* dests = dict->get("Dests");
  if (!dests) return std::nullopt;
  return dests->clone();
}

}  // namespace

NamedDestinationMap named_destination_map(const cos::Document& document) {
  NamedDestinationMap map;
  auto root = catalog_id(document);
  if (!root) return map;
  cos::ObjectPtr catalog_object = document.get_object(root->number);
  const cos::Dictionary* catalog = dictionary_of(*catalog_object);
  if (!catalog) return map;
  if (const cos::Object* dests_value = catalog->get("Dests")) {
    cos::ObjectPtr dests = document.resolve(*dests_value);
    if (const cos::Dictionary* dict = dictionary_of(*dests)) {
      for (const cos::DictEntry& entry : dict->entries())
        map.try_emplace(entry.key, document.resolve(entry.value)->clone());
    }
  }
  if (auto tree = names_tree_root(document, *catalog)) {
    walk_name_tree(document, *tree, [&](const cos::Bytes& key, const cos::Object& value) {
      if (!map.contains(key)) map.emplace(key, document.resolve(value)->clone());
      return false;
    });
  }
  return map;
}

std::optional<cos::Object> name_tree_lookup(const cos::Document& document, const cos::Object& node,
                                            const cos::Bytes& name) {
  std::optional<cos::Object> found;
  walk_name_tree(document, node, [&](const cos::Bytes& key, const cos::Object& value) {
    if (key != name) return false;
    found = document.resolve(value)->clone();
    return true;
  });
  return found;
}

std::optional<cos::Object> find_named_destination(const cos::Document& document, const cos::Bytes& name) {
  auto root = catalog_id(document);
  if (!root) return std::nullopt;
  cos::ObjectPtr catalog_object = document.get_object(root->number);
  const cos::Dictionary* catalog = dictionary_of(*catalog_object);
  if (!catalog) return std::nullopt;
  if (const cos::Object* dests_value = catalog->get("Dests")) {
    cos::ObjectPtr dests = document.resolve(*dests_value);
    if (const cos::Dictionary* dict = dictionary_of(*dests)) {
      if (const cos::Object* value = dict->get(name)) return document.resolve(*value)->clone();
    }
  }
  if (auto tree = names_tree_root(document, *catalog)) return name_tree_lookup(document, *tree, name);
  return std::nullopt;
}

std::optional<cos::Object> remap_destination(const ImportContext& context, const cos::Object& destination,
                                             std::uint8_t level) {
  if (level >= limits::remap_levels) return std::nullopt;
  const cos::Document& source = *context.source;
  switch (destination.kind()) {
    case cos::Object::Kind::String:
    case cos::Object::Kind::Name: {
      if (context.index->shares_target) return destination.clone();
      const cos::Bytes& name =
          destination.as_string() ? destination.as_string()->bytes : destination.as_name()->bytes;
      if (!context.index->names) context.index->names = named_destination_map(source);
      auto found = context.index->names->find(name);
      if (found == context.index->names->end()) return std::nullopt;
      return remap_destination(context, found->second, static_cast<std::uint8_t>(level + 1));
    }
    case cos::Object::Kind::Array: {
      const cos::Array& array = *destination.as_array();
      if (array.empty() || !array.front().is_reference()) return std::nullopt;
      cos::ObjectId page = *array.front().as_reference();
      auto mapped = context.page_map.find(page);
      if (mapped == context.page_map.end()) {
        if (context.index->shares_target) return destination.clone();
        return std::nullopt;
      }
      cos::Array out = array;
      out.front() = cos::Object(mapped->second);
      return cos::Object(std::move(out));
    }
    case cos::Object::Kind::Dictionary: {
      const cos::Object* d = destination.as_dictionary()->get("D");
      if (!d) return std::nullopt;
      return remap_destination(context, *d, static_cast<std::uint8_t>(level + 1));
    }
    case cos::Object::Kind::Reference: {
      cos::ObjectPtr loaded = source.get_object(destination.as_reference()->number);
      return remap_destination(context, *loaded, static_cast<std::uint8_t>(level + 1));
    }
    default:
      return std::nullopt;
  }
}

}  // namespace quill::organize
