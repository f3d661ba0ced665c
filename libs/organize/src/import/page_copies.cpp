#include "organize/page_copies.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "organize/dedupe.hpp"
#include "organize/delete_pages.hpp"
#include "organize/object_edit.hpp"
#include "organize/page_tree.hpp"

namespace quill::organize {

NumberSet object_number_set(std::span<const std::uint32_t> numbers) { return NumberSet(numbers.begin(), numbers.end()); }

std::vector<cos::ObjectId> added_object_ids(const cos::Document& document, const NumberSet& before) {
  std::vector<cos::ObjectId> out;
  for (std::uint32_t number : document.object_numbers())
    if (!before.contains(number)) out.push_back(cos::ObjectId{number, document.generation_of(number)});
  return out;
}

Result<ImportedPages> import_pages_guarded(cos::Document& target, const cos::Document& source,
                                           std::span<const std::uint64_t> pages, std::uint64_t at,
                                           bool keep_field_names) {
  NumberSet before = object_number_set(target.object_numbers());
  auto imported = import_pages(target, source, pages, at, keep_field_names);
  std::vector<cos::ObjectId> added = added_object_ids(target, before);
  if (!imported) {
    for (cos::ObjectId id : added) {
      std::uint16_t next = id.generation == 65535 ? 65535 : static_cast<std::uint16_t>(id.generation + 1);
      target.overlay.set(id.number, cos::ObjectSlot::freed(next));
    }
    return imported;
  }
  dedupe_objects(target, added, true);
  return imported;
}

Result<std::vector<cos::ObjectId>> import_page_copies(cos::Document& target, const cos::Document& source,
                                                      std::span<const std::uint64_t> pages, std::uint64_t at) {
  auto imported = import_pages_guarded(target, source, pages, at, true);
  if (!imported) return std::unexpected(imported.error());
  return std::move(imported->new_pages);
}

Result<void> duplicate_pages(cos::Document& document, std::span<const std::uint64_t> pages,
                             std::optional<std::uint64_t> position) {
  auto list = page_tree_walk(document);
  if (!list) return std::unexpected(list.error());
  if (pages.empty()) return {};
  if (auto checked = check_page_indices(*list, pages); !checked) return checked;
  std::uint64_t largest = *std::max_element(pages.begin(), pages.end());
  std::vector<std::uint64_t> selection(pages.begin(), pages.end());
  std::sort(selection.begin(), selection.end());
  selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
  cos::Document snapshot = document.clone();
  std::uint64_t at = position ? *position : largest + 1;
  auto copies = import_page_copies(document, snapshot, selection, at);
  if (!copies) return std::unexpected(copies.error());
  return {};
}

std::vector<std::uint64_t> index_range(std::uint64_t start, std::uint64_t end) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t i = start; i < end; ++i) out.push_back(i);
  return out;
}

Result<void> replace_pages(cos::Document& document, std::span<const std::uint64_t> targets,
                           const cos::Document& source, std::span<const std::uint64_t> source_pages) {
  auto list = page_tree_walk(document);
  if (!list) return std::unexpected(list.error());
  if (auto checked = check_page_indices(*list, targets); !checked) return checked;
  if (targets.empty() || targets.size() != source_pages.size())
    return std::unexpected(
        Error::failed(fmt::format("{} pages can't replace {}", source_pages.size(), targets.size())));
  const std::uint64_t n = list->size();
  auto copies = import_page_copies(document, source, source_pages, n);
  if (!copies) return std::unexpected(copies.error());
  auto walked = page_tree_walk(document);
  if (!walked) return std::unexpected(walked.error());

  const std::size_t pairs = std::min(copies->size(), targets.size());
  for (std::size_t i = 0; i < pairs; ++i) {
    cos::ObjectId copy = (*copies)[i];
    cos::Dictionary inherited;
    for (const PageEntry& entry : *walked)
      if (entry.id == copy) {
        inherited = entry.inherited;
        break;
      }
    cos::ObjectPtr copy_object = document.get_object(copy.number);
    const cos::Dictionary* own_ptr = dictionary_of(*copy_object);
    cos::Dictionary own = own_ptr ? *own_ptr : cos::Dictionary();

    const PageEntry& target_entry = (*walked)[targets[i]];
    cos::Object target = document.get_object(target_entry.id.number)->clone();
    cos::Dictionary* dict = dictionary_of(target);
    if (!dict) return std::unexpected(Error::not_a_dictionary(target_entry.id));
    for (std::string_view key : REPLACED_PAGE_KEYS) {
      const cos::Object* value = own.get(key);
      if (!value) value = inherited.get(key);
      if (value)
        dict->set(key, value->clone());
      else
        dict->remove(key);
    }
    document.set_object(target_entry.id.number, target_entry.id.generation, std::move(target));
  }
  std::vector<std::uint64_t> copies_at = index_range(n, n + copies->size());
  return delete_pages(document, copies_at);
}

}  // namespace quill::organize
