#include "render/object_source.hpp"

#include <unordered_set>
#include <utility>

#include "render/limits.hpp"

namespace quill::render {

ObjectSource::~ObjectSource() = default;

std::expected<Dereferenced, SourceError> ObjectSource::dereference(const cos::Object& object) const {
  Dereferenced at{std::nullopt, &object};
  std::uint32_t steps = 0;
  while (auto id = at.object->as_reference()) {
    if (steps == max_reference_steps) return std::unexpected(SourceError::reference_limit());
    ++steps;
    auto found = get_object(*id);
    if (!found) return std::unexpected(std::move(found.error()));
    at = {*id, *found};
  }
  return at;
}

std::expected<const cos::Dictionary*, SourceError> ObjectSource::get_dictionary(cos::ObjectId id) const {
  auto found = get_object(id);
  if (!found) return std::unexpected(std::move(found.error()));
  auto reached = dereference(**found);
  if (!reached) return std::unexpected(std::move(reached.error()));
  const cos::Dictionary* dict = reached->object->as_dictionary();
  if (dict == nullptr) return std::unexpected(SourceError::object_type("Dictionary", *reached->object));
  return dict;
}

std::expected<const cos::Dictionary*, SourceError> ObjectSource::catalog() const {
  const cos::Object* root = trailer().get("Root");
  if (root == nullptr) return std::unexpected(SourceError::missing_key("Root"));
  auto id = root->as_reference();
  if (!id) return std::unexpected(SourceError::object_type("Reference", *root));
  return get_dictionary(*id);
}

std::vector<cos::ObjectId> ObjectSource::page_ids() const {
  std::vector<cos::ObjectId> pages;
  auto root = catalog();
  if (!root) return pages;
  const cos::Object* tree = (*root)->get("Pages");
  if (tree == nullptr || !tree->is_reference()) return pages;

  struct Pending {
    cos::ObjectId id;
    std::uint32_t depth;
  };
  std::vector<Pending> stack{{*tree->as_reference(), 0}};
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> visited;
  while (!stack.empty()) {
    const Pending node = stack.back();
    stack.pop_back();
    if (node.depth > max_page_tree_depth) continue;
    if (!visited.insert(node.id).second) continue;
    auto dict = get_dictionary(node.id);
    if (!dict) continue;
    const auto type = (*dict)->get_name("Type");
    if (!type) continue;
    if (*type == "Pages") {
      const cos::Object* kids = (*dict)->get("Kids");
      if (kids == nullptr) continue;
      auto reached = dereference(*kids);
      if (!reached) continue;
      const cos::Array* array = reached->object->as_array();
      if (array == nullptr) continue;
      for (auto it = array->rbegin(); it != array->rend(); ++it) {
        if (auto kid = it->as_reference()) stack.push_back({*kid, node.depth + 1});
      }
    } else if (*type == "Page") {
      if (pages.size() >= max_inspected_pages) break;
      pages.push_back(node.id);
    }
  }
  return pages;
}

std::expected<PageFonts, SourceError> ObjectSource::page_fonts(cos::ObjectId page) const {
  std::vector<const cos::Dictionary*> resources;  // the page's first, then its ancestors', nearest first
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> seen;
  cos::ObjectId current = page;
  for (;;) {
    if (!seen.insert(current).second) return std::unexpected(SourceError::reference_cycle(current));
    if (seen.size() > max_font_resource_nodes) return std::unexpected(SourceError::recursion_limit());
    auto node = get_dictionary(current);
    if (!node) return std::unexpected(std::move(node.error()));
    if (const cos::Object* entry = (*node)->get("Resources")) {
      if (auto id = entry->as_reference()) {
        if (auto dict = get_dictionary(*id)) resources.push_back(*dict);
      } else if (const cos::Dictionary* direct = entry->as_dictionary()) {
        // Resources are inherited whether a node holds them directly or by
        // reference.
        resources.push_back(direct);
      }
    }
    const auto parent = (*node)->get_reference("Parent");
    if (!parent) break;
    current = *parent;
  }

  PageFonts fonts;
  for (const cos::Dictionary* res : resources) {
    const cos::Object* font_entry = res->get("Font");
    if (font_entry == nullptr) continue;
    auto reached = dereference(*font_entry);
    if (!reached) continue;
    const cos::Dictionary* font_dict = reached->object->as_dictionary();
    if (font_dict == nullptr) continue;
    for (const cos::DictEntry& entry : font_dict->entries()) {
      const cos::Dictionary* font = entry.value.as_dictionary();
      if (font == nullptr) {
        auto id = entry.value.as_reference();
        if (!id) continue;
        auto dict = get_dictionary(*id);
        if (!dict) continue;
        font = *dict;
      }
      fonts.emplace(entry.key, font);  // keeps a nearer definition
    }
  }
  return fonts;
}

}  // namespace quill::render
