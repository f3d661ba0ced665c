#include "organize/page_operations.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "organize/object_edit.hpp"
#include "organize/page_tree.hpp"

namespace quill::organize {

namespace {

std::int64_t reduce_degrees(std::int64_t degrees) {
  std::int64_t r = degrees % 360;
  return r < 0 ? r + 360 : r;
}

std::vector<std::uint64_t> sorted_unique(std::span<const std::uint64_t> indices) {
  std::vector<std::uint64_t> sorted(indices.begin(), indices.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return sorted;
}

}  // namespace

std::int64_t rotation_value(const cos::Document& document, const cos::Object* value) {
  if (!value) return 0;
  cos::ObjectPtr resolved;
  if (value->is_reference()) {
    resolved = document.get_object(value->as_reference()->number);
    value = resolved.get();
  }
  std::int64_t number = 0;
  if (auto i = value->as_integer()) {
    number = *i;
  } else if (value->is_real()) {
    double d = *value->as_number();
    if (!std::isfinite(d) || d != std::trunc(d)) return 0;
    if (d >= 9223372036854775807.0)
      number = std::numeric_limits<std::int64_t>::max();
    else if (d <= -9223372036854775808.0)
      number = std::numeric_limits<std::int64_t>::min();
    else
      number = static_cast<std::int64_t>(d);
  } else {
    return 0;
  }
  return reduce_degrees(number);
}

Result<void> rotate_pages(cos::Document& document, std::span<const std::uint64_t> indices, std::int64_t degrees) {
  if (degrees % 90 != 0) return std::unexpected(Error::failed("rotation must be a multiple of 90 degrees"));
  auto pages = page_tree_walk(document);
  if (!pages) return std::unexpected(pages.error());
  if (auto ok = check_page_indices(*pages, indices); !ok) return ok;
  std::int64_t added = reduce_degrees(degrees);
  for (std::uint64_t index : indices) {
    const PageEntry& page = (*pages)[index];
    // Read afresh: an index given twice must see its first rotation.
    cos::Object object = document.get_object(page.id.number)->clone();
    cos::Dictionary* dict = dictionary_of(object);
    if (!dict) return std::unexpected(Error::not_a_dictionary(page.id));
    const cos::Object* own = dict->get("Rotate");
    std::int64_t current = rotation_value(document, own ? own : page.inherited.get("Rotate"));
    dict->set("Rotate", cos::Object((current + added) % 360));
    document.set_object(page.id.number, page.id.generation, std::move(object));
  }
  return {};
}

Result<std::int64_t> page_rotation(const cos::Document& document, std::uint64_t index) {
  auto pages = page_tree_walk(document);
  if (!pages) return std::unexpected(pages.error());
  if (index >= pages->size()) return std::unexpected(Error::page_out_of_range(index));
  return rotation_value(document, (*pages)[index].inherited.get("Rotate"));
}

Result<void> move_pages(cos::Document& document, std::span<const std::uint64_t> indices, std::uint64_t target) {
  auto pages = page_tree_walk(document);
  if (!pages) return std::unexpected(pages.error());
  if (auto ok = check_page_indices(*pages, indices); !ok) return ok;
  std::vector<std::uint64_t> selected = sorted_unique(indices);

  std::vector<PageEntry> moved;
  std::vector<PageEntry> remaining;
  for (std::uint64_t i = 0; i < pages->size(); ++i) {
    bool is_moved = std::binary_search(selected.begin(), selected.end(), i);
    (is_moved ? moved : remaining).push_back(std::move((*pages)[i]));
  }
  std::uint64_t at = std::min<std::uint64_t>(target, remaining.size());
  remaining.insert(remaining.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(moved.begin()),
                   std::make_move_iterator(moved.end()));
  return rebuild_page_tree(document, remaining);
}

Result<void> reverse_pages(cos::Document& document, std::span<const std::uint64_t> indices) {
  auto pages = page_tree_walk(document);
  if (!pages) return std::unexpected(pages.error());
  if (auto ok = check_page_indices(*pages, indices); !ok) return ok;
  std::vector<std::uint64_t> selected = sorted_unique(indices);
  if (selected.size() < 2) return std::unexpected(Error::failed("reversing needs at least two pages"));
  for (std::size_t lo = 0, hi = selected.size() - 1; lo < hi; ++lo, --hi)
    std::swap((*pages)[selected[lo]], (*pages)[selected[hi]]);
  return rebuild_page_tree(document, *pages);
}

Result<cos::ObjectId> insert_blank_page(cos::Document& document, std::uint64_t position, double width, double height) {
  // A NaN or infinite size would write a MediaBox no reader takes as numbers,
  // and a size below a point an unusable page.
  if (!std::isfinite(width) || !std::isfinite(height))
    return std::unexpected(Error::invalid_input("the page size is not a number"));
  if (width < 1.0 || height < 1.0)
    return std::unexpected(Error::invalid_input("the page would be smaller than a point"));
  auto pages = page_tree_walk(document);
  if (!pages) return std::unexpected(pages.error());
  auto root = pages_root(document);
  if (!root) return std::unexpected(root.error());

  cos::Dictionary page;
  page.set("Type", cos::Object::new_name("Page"));
  page.set("Parent", cos::Object(*root));
  page.set("MediaBox", cos::Object(cos::Array{cos::Object(0), cos::Object(0), cos::Object(width), cos::Object(height)}));
  page.set("Resources", cos::Object(cos::Dictionary()));
  cos::ObjectId id{document.add_dictionary(std::move(page)), 0};

  std::uint64_t at = std::min<std::uint64_t>(position, pages->size());
  pages->insert(pages->begin() + static_cast<std::ptrdiff_t>(at), PageEntry{id, {}});
  if (auto rebuilt = rebuild_page_tree(document, *pages); !rebuilt) return std::unexpected(rebuilt.error());
  return id;
}

}  // namespace quill::organize
