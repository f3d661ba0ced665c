#pragma once
// Carrying a source document's outline along with imported pages: read into
// memory with every destination re-pointed at the imported pages (items
// whose page stayed behind keep their place without a destination), then
// written into the target as fresh items under a chosen parent.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/error.hpp"
#include "organize/object_copy.hpp"

namespace quill::organize {

struct OutlineItem {
  std::vector<OutlineItem> children;
  std::optional<cos::Object> title;
  std::optional<cos::Object> color;
  std::optional<cos::Object> flags;
  std::optional<cos::Object> destination;  // explicit, naming a target page
  bool open = false;
};

struct WrittenLevel {
  bool written = false;
  cos::ObjectId first;
  cos::ObjectId last;
  std::uint64_t count = 0;
};

struct CombinedOutlineEntry {
  std::string title;
  std::vector<OutlineItem> items;
  cos::ObjectId first_page;
};

// The source's top-level items (at most 10,000 items, 33 levels, in all).
std::vector<OutlineItem> read_outline_for_import(const cos::Document& source, const IdMap& page_map);
std::vector<OutlineItem> read_outline_items(ImportContext& context, std::optional<cos::ObjectId> first,
                                            std::uint8_t level, std::uint64_t& budget);
// Fresh item objects under the parent; each /Count is the signed number of
// its direct children.
Result<WrittenLevel> write_outline_items(cos::Document& target, cos::ObjectId parent,
                                         std::span<const OutlineItem> items);
// A new outline of one closed top-level bookmark per entry, leading to its
// first page; the catalog is set to show it.
Result<void> write_combined_outline(cos::Document& target, std::span<const CombinedOutlineEntry> entries);

}  // namespace quill::organize
