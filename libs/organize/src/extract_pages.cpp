#include "organize/extract_pages.hpp"

#include <algorithm>

#include "organize/document_info.hpp"
#include "organize/import_pages.hpp"
#include "organize/page_tree.hpp"
#include "organize/production_properties.hpp"
#include "organize/xobject_pruning.hpp"

namespace quill::organize {

Result<cos::Document> extract_pages(const cos::Document& source, const std::vector<std::uint64_t>& pages) {
  auto list = page_tree_walk(source);
  if (!list) return std::unexpected(list.error());
  for (std::uint64_t index : pages)
    if (index >= list->size()) return std::unexpected(Error::page_out_of_range(index));

  cos::Document document = cos::Document::new_empty();
  auto imported = import_pages(document, source, pages, 0, true);
  if (!imported) return std::unexpected(imported.error());
  for (std::string_view key : EXTRACT_INFO_KEYS) {
    auto value = info_text(source, key);
    if (!value) continue;
    if (auto set = set_document_property(document, key, *value); !set) return std::unexpected(set.error());
  }
  ProductionProperties properties = read_production_properties(source);
  if (auto applied = apply_production_properties(document, &source, properties, std::move(imported->object_map));
      !applied)
    return std::unexpected(applied.error());
  if (auto pruned = prune_xobject_dictionaries(document); !pruned) return std::unexpected(pruned.error());
  return document;
}

std::vector<PageRange> split_ranges(std::uint64_t page_count, const SplitPlan& plan) {
  std::vector<std::uint64_t> cuts;
  if (const auto* every = std::get_if<SplitEveryN>(&plan)) {
    const std::uint64_t m = std::max<std::uint64_t>(every->n, 1);
    for (std::uint64_t c = m; c < page_count; c += m) {
      cuts.push_back(c);
      if (c > page_count - m) break;  // the next step would pass the end (or wrap)
    }
  } else {
    for (std::uint64_t c : std::get<SplitAtPages>(plan).pages)
      if (c > 0 && c < page_count) cuts.push_back(c);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  }
  std::vector<PageRange> out;
  std::uint64_t start = 0;
  for (std::uint64_t c : cuts) {
    if (start < c) {
      out.emplace_back(start, c);
      start = c;
    }
  }
  if (start < page_count) out.emplace_back(start, page_count);
  return out;
}

}  // namespace quill::organize
