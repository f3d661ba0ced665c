#include "render/inspect_context.hpp"

#include "render/destinations.hpp"
#include "render/inspection_values.hpp"

namespace quill::render {

InspectContext::InspectContext(const ObjectSource& source_) : source(source_), page_ids(source_.page_ids()) {
  page_index.reserve(page_ids.size());
  for (std::size_t i = 0; i < page_ids.size(); ++i) page_index[page_ids[i]] = i;

  auto catalog = source.catalog();
  if (!catalog) return;
  const cos::Dictionary* names = entry_dictionary(source, **catalog, "Names");
  if (names == nullptr) return;
  const cos::Dictionary* dests = entry_dictionary(source, *names, "Dests");
  if (dests == nullptr) return;
  std::unordered_set<const cos::Dictionary*> visited;
  collect_named_destinations(source, *dests, visited, 0, named_destinations);
}

const PageIndex& InspectContext::annotation_pages() const {
  if (annotation_pages_) return *annotation_pages_;
  PageIndex map;
  for (std::size_t i = 0; i < page_ids.size(); ++i) {
    auto page = source.get_dictionary(page_ids[i]);
    if (!page) continue;
    const cos::Object* annots = (*page)->get("Annots");
    if (annots == nullptr) continue;
    const cos::Array* array = resolve_or_self(source, *annots).as_array();
    if (array == nullptr) continue;
    for (const cos::Object& element : *array) {
      if (auto id = element.as_reference()) map.emplace(*id, i);  // the first page listing it wins
    }
  }
  annotation_pages_ = std::move(map);
  return *annotation_pages_;
}

}  // namespace quill::render
