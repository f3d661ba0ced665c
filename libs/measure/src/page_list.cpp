#include "measure/page_list.hpp"

#include "measure/limits.hpp"

namespace quill::measure {

namespace {

constexpr std::array<std::string_view, 4> inherited_keys = {"Resources", "MediaBox", "CropBox", "Rotate"};

const cos::Array* kids_of(const cos::Object& node) {
  if (const cos::Array* array = node.as_array()) return array;
  if (const cos::Dictionary* dict = node.dictionary_or_stream_dict()) {
    if (const cos::Object* kids = dict->get("Kids")) return kids->as_array();
  }
  return nullptr;
}

}  // namespace

PageWalk start_page_walk(const cos::Document& document) {
  PageWalk walk;
  walk.document = &document;
  const cos::Object* root = document.trailer.get("Root");
  if (root == nullptr || !root->is_reference()) return walk;
  const cos::ObjectPtr catalog = document.get_object(root->as_reference()->number);
  const cos::Dictionary* catalog_dict = catalog->dictionary_or_stream_dict();
  if (catalog_dict == nullptr) return walk;
  const cos::Object* pages = catalog_dict->get("Pages");
  if (pages == nullptr || !pages->is_reference()) return walk;
  walk.stack.push_back(PageWalkFrame{std::make_shared<const cos::Object>(cos::Array{*pages}), 0, {}});
  return walk;
}

std::optional<PageEntry> page_tree_next(PageWalk& walk) {
  while (!walk.stack.empty()) {
    PageWalkFrame& top = walk.stack.back();
    const cos::Array* kids = kids_of(*top.node);
    if (kids == nullptr || top.next >= kids->size()) {
      walk.stack.pop_back();
      continue;
    }
    const cos::Object& kid = (*kids)[top.next++];
    const auto id = kid.as_reference();
    if (!id) continue;
    if (walk.visited.size() > page_walk_visited_limit) {
      walk.stack.clear();
      return std::nullopt;
    }
    if (!walk.visited.insert(*id).second) continue;
    cos::ObjectPtr node = walk.document->get_object(id->number);
    const cos::Dictionary* dict = node->dictionary_or_stream_dict();
    if (dict == nullptr) continue;

    std::array<cos::ObjectPtr, 4> sources = top.sources;
    for (std::size_t i = 0; i < inherited_keys.size(); ++i) {
      if (dict->contains_key(inherited_keys[i])) sources[i] = node;
    }

    const cos::Object* type = dict->get("Type");
    const cos::Object* kids_value = dict->get("Kids");
    bool is_page = false;
    if (type != nullptr && type->is_name("Pages")) {
      is_page = false;
    } else if (kids_value != nullptr) {
      is_page = type != nullptr && type->is_name("Page");
    } else {
      is_page = true;
    }

    if (!is_page) {
      if (kids_value == nullptr) continue;
      if (kids_value->is_array()) {
        walk.stack.push_back(PageWalkFrame{node, 0, sources});
      } else if (const auto ref = kids_value->as_reference()) {
        walk.stack.push_back(PageWalkFrame{walk.document->get_object(ref->number), 0, sources});
      }
      continue;
    }

    PageEntry entry{dict->clone(), *id};
    for (std::size_t i = 0; i < inherited_keys.size(); ++i) {
      if (entry.dictionary.contains_key(inherited_keys[i]) || !sources[i]) continue;
      const cos::Dictionary* source = sources[i]->dictionary_or_stream_dict();
      if (source == nullptr) continue;
      if (const cos::Object* value = source->get(inherited_keys[i])) {
        entry.dictionary.set(inherited_keys[i], value->clone());
      }
    }
    return entry;
  }
  return std::nullopt;
}

std::vector<PageEntry> page_list(const cos::Document& document) {
  std::vector<PageEntry> pages;
  PageWalk walk = start_page_walk(document);
  while (auto entry = page_tree_next(walk)) pages.push_back(std::move(*entry));
  return pages;
}

}  // namespace quill::measure
