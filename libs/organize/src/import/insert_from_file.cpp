#include "organize/insert_from_file.hpp"

#include <algorithm>
#include <limits>

#include <cos/text_string.hpp>

#include "organize/bookmark_listing.hpp"
#include "organize/dedupe.hpp"
#include "organize/outline.hpp"
#include "organize/outline_import.hpp"
#include "organize/page_copies.hpp"
#include "organize/page_tree.hpp"

namespace quill::organize {

Result<ImportedPages> insert_pages_from_file(cos::Document& target, const cos::Document& source, std::string_view name,
                                             std::span<const std::uint64_t> pages, std::uint64_t at,
                                             bool keep_field_names) {
  NumberSet before = object_number_set(target.object_numbers());
  auto imported = import_pages(target, source, pages, at, keep_field_names);
  if (!imported) return imported;
  dedupe_objects(target, added_object_ids(target, before), true);

  std::vector<OutlineItem> items = read_outline_for_import(source, imported->page_map);
  if (imported->new_pages.empty() || items.empty()) return imported;

  auto list = page_tree_walk(target);
  if (!list) return std::unexpected(list.error());
  const std::uint64_t k = imported->new_pages.size();
  const std::uint64_t v = list->size();
  const std::uint64_t m = k + std::min(v - std::min(v, k), at);

  std::optional<std::size_t> w;
  BookmarkListing top = list_bookmarks(target, 0, 0, no_take_limit);
  for (std::size_t i = 0; i < top.entries.size(); ++i) {
    if (top.entries[i].page && *top.entries[i].page >= m) {
      w = i;
      break;
    }
  }

  auto outline_root = bookmark_container(target, {});
  if (!outline_root) return std::unexpected(Error::from_outline(outline_root.error()));

  cos::ObjectId n{target.add_object(cos::Object()), 0};
  cos::Dictionary bookmark;
  bookmark.set("Title", cos::text_string_object(name));
  bookmark.set("Dest", cos::Object(cos::Array{cos::Object(imported->new_pages.front()), cos::Object::new_name("Fit")}));
  auto written = write_outline_items(target, n, items);
  if (!written) return std::unexpected(written.error());
  if (written->written) {
    bookmark.set("First", cos::Object(written->first));
    bookmark.set("Last", cos::Object(written->last));
    bookmark.set("Count", cos::Object(-static_cast<std::int64_t>(written->count)));
  }
  target.set_object(n.number, 0, cos::Object(std::move(bookmark)));

  std::vector<cos::ObjectId> children = outline_children_of(target, *outline_root);
  if (w && *w <= children.size())
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(*w), n);
  else
    children.push_back(n);
  if (auto linked = link_children(target, *outline_root, children); !linked)
    return std::unexpected(Error::from_outline(linked.error()));
  if (auto counted = recount_outline(target); !counted) return std::unexpected(Error::from_outline(counted.error()));
  return imported;
}

}  // namespace quill::organize
