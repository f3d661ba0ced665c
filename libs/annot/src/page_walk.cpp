#include "annot/page_walk.hpp"

#include "annot/limits.hpp"

namespace quill::annot {

std::optional<cos::ObjectId> page_tree_next(PageWalker& walker) {
  while (!walker.stack.empty()) {
    auto& [node, next] = walker.stack.back();
    const cos::Array* kids = node->as_array();
    if (kids == nullptr || next >= kids->size()) {
      walker.stack.pop_back();
      continue;
    }
    const auto id = (*kids)[next++].as_reference();
    if (!id) continue;
    if (walker.visited.size() > page_walk_visited_limit) {
      walker.stack.clear();
      return std::nullopt;
    }
    if (!walker.visited.insert(*id).second) continue;
    const cos::ObjectPtr object = walker.document->get_object(id->number);
    const cos::Dictionary* dict = object->dictionary_or_stream_dict();
    if (dict == nullptr) continue;
    const cos::Object* kids_value = dict->get("Kids");
    if (dict->empty() || kids_value == nullptr) return id;
    const cos::Object* type = dict->get("Type");
    if (type != nullptr && type->is_name("Page")) return id;
    walker.stack.emplace_back(walker.document->resolve(*kids_value), 0);
  }
  return std::nullopt;
}

std::expected<std::vector<cos::ObjectId>, AnnotError> page_ids(const cos::Document& document) {
  const cos::Object* root = document.trailer.get("Root");
  if (root == nullptr || !root->is_reference()) return std::unexpected(AnnotError::no_page_tree());
  const cos::ObjectPtr catalog = document.get_object(root->as_reference()->number);
  const cos::Dictionary* catalog_dict = catalog->dictionary_or_stream_dict();
  if (catalog_dict == nullptr) return std::unexpected(AnnotError::no_page_tree());
  const cos::Object* pages = catalog_dict->get("Pages");
  if (pages == nullptr || !pages->is_reference()) return std::unexpected(AnnotError::no_page_tree());

  PageWalker walker;
  walker.document = &document;
  walker.stack.emplace_back(std::make_shared<const cos::Object>(cos::Array{*pages}), 0);
  std::vector<cos::ObjectId> ids;
  while (auto id = page_tree_next(walker)) ids.push_back(*id);
  return ids;
}

}  // namespace quill::annot
