#include "organize/delete_pages.hpp"

#include <algorithm>

#include <cos/object_id_set.hpp>

#include "organize/destinations.hpp"
#include "organize/object_edit.hpp"
#include "organize/page_labels.hpp"

namespace quill::organize {

namespace {

cos::ObjectPtr resolve(const cos::Document& document, const cos::Object& value) {
  if (auto id = value.as_reference()) return document.get_object(id->number);
  return std::make_shared<const cos::Object>(value.clone());
}

// The array of a /Kids or /Fields entry without the id, or none.
std::optional<cos::Array> filtered_entry(const cos::Document& document, const cos::Dictionary& dict,
                                         std::string_view key, cos::ObjectId id) {
  const cos::Object* entry = dict.get(key);
  if (!entry) return std::nullopt;
  cos::ObjectPtr value = resolve(document, *entry);
  return array_without_reference(value.get(), id);
}

Result<void> shift_page_labels(cos::Document& document, std::span<const std::uint64_t> request) {
  auto ranges = read_page_labels(document);
  if (!ranges) return {};  // unreadable labels stay as they are
  std::vector<std::uint64_t> deleted(request.begin(), request.end());
  std::sort(deleted.begin(), deleted.end());
  deleted.erase(std::unique(deleted.begin(), deleted.end()), deleted.end());

  std::vector<PageLabelRange> shifted;
  for (const PageLabelRange& range : *ranges) {
    auto below = static_cast<std::uint64_t>(std::lower_bound(deleted.begin(), deleted.end(), range.start) - deleted.begin());
    PageLabelRange moved = range;
    moved.start = range.start - below;
    if (!shifted.empty() && shifted.back().start == moved.start)
      shifted.back() = std::move(moved);
    else
      shifted.push_back(std::move(moved));
  }
  if (shifted == *ranges) return {};
  return write_page_labels(document, shifted);
}

}  // namespace

std::optional<cos::Array> array_without_reference(const cos::Object* value, cos::ObjectId id) {
  const cos::Array* array = value ? value->as_array() : nullptr;
  if (!array) return std::nullopt;
  cos::Array out;
  bool found = false;
  for (const cos::Object& element : *array) {
    if (element.as_reference() == std::optional<cos::ObjectId>(id)) {
      found = true;
      continue;
    }
    out.push_back(element);
  }
  if (!found) return std::nullopt;
  return out;
}

std::vector<cos::ObjectId> removed_page_ids(std::span<const PageEntry> pages, std::span<const PageEntry> kept) {
  cos::ObjectIdSet kept_ids;
  for (const PageEntry& page : kept) kept_ids.insert(page.id);
  std::vector<cos::ObjectId> removed;
  for (const PageEntry& page : pages)
    if (!kept_ids.contains(page.id)) removed.push_back(page.id);
  return removed;
}

Result<void> remove_widget_fields(cos::Document& document, std::vector<cos::ObjectId> stack) {
  while (!stack.empty()) {
    cos::ObjectId id = stack.back();
    stack.pop_back();
    cos::ObjectPtr object = document.get_object(id.number);
    const cos::Dictionary* dict = dictionary_of(*object);
    std::optional<cos::ObjectId> parent_id = dict ? dict->get_reference("Parent") : std::nullopt;

    if (parent_id) {
      cos::ObjectPtr parent = document.get_object(parent_id->number);
      const cos::Dictionary* parent_dict = dictionary_of(*parent);
      if (!parent_dict) continue;
      auto kids = filtered_entry(document, *parent_dict, "Kids", id);
      if (!kids) continue;
      if (kids->empty()) stack.push_back(*parent_id);
      cos::Object changed = document.get_object(parent_id->number)->clone();
      cos::Dictionary* changed_dict = dictionary_of(changed);
      if (!changed_dict) return std::unexpected(Error::not_a_dictionary(*parent_id));
      changed_dict->set("Kids", cos::Object(std::move(*kids)));
      document.set_object(parent_id->number, parent_id->generation, std::move(changed));
      continue;
    }

    // A top-level field, listed in the form's /Fields.
    const cos::Object* root = document.trailer.get("Root");
    if (!root || !root->is_reference()) continue;
    cos::ObjectId catalog_id = *root->as_reference();
    cos::ObjectPtr catalog = document.get_object(catalog_id.number);
    const cos::Dictionary* catalog_dict = dictionary_of(*catalog);
    const cos::Object* form = catalog_dict ? catalog_dict->get("AcroForm") : nullptr;
    if (!form) continue;
    if (const cos::Dictionary* direct = form->as_dictionary()) {
      auto fields = filtered_entry(document, *direct, "Fields", id);
      if (!fields) continue;
      cos::Dictionary copy = direct->clone();
      copy.set("Fields", cos::Object(std::move(*fields)));
      if (auto r = set_object_entry(document, catalog_id, "AcroForm", cos::Object(std::move(copy))); !r) return r;
    } else if (auto form_id = form->as_reference()) {
      cos::ObjectPtr form_object = document.get_object(form_id->number);
      const cos::Dictionary* form_dict = dictionary_of(*form_object);
      if (!form_dict) continue;
      auto fields = filtered_entry(document, *form_dict, "Fields", id);
      if (!fields) continue;
      if (auto r = set_object_entry(document, *form_id, "Fields", cos::Object(std::move(*fields))); !r) return r;
    }
  }
  return {};
}

Result<void> delete_pages(cos::Document& document, std::span<const std::uint64_t> request) {
  auto pages = page_tree_walk(document);
  if (!pages) return std::unexpected(pages.error());
  if (auto ok = check_page_indices(*pages, request); !ok) return ok;

  std::vector<bool> deleted(pages->size(), false);
  for (std::uint64_t index : request) deleted[index] = true;
  std::vector<PageEntry> kept;
  for (std::size_t i = 0; i < pages->size(); ++i)
    if (!deleted[i]) kept.push_back((*pages)[i]);
  if (kept.empty()) return std::unexpected(Error::no_pages_left());

  if (auto r = rebuild_page_tree(document, kept); !r) return r;
  if (auto r = shift_page_labels(document, request); !r) return r;
  std::vector<cos::ObjectId> removed = removed_page_ids(*pages, kept);

  std::vector<cos::ObjectId> widgets;
  for (cos::ObjectId page : removed) {
    cos::ObjectPtr object = document.get_object(page.number);
    const cos::Dictionary* dict = dictionary_of(*object);
    const cos::Object* annots_entry = dict ? dict->get("Annots") : nullptr;
    if (!annots_entry) continue;
    cos::ObjectPtr annots = resolve(document, *annots_entry);
    const cos::Array* array = annots->as_array();
    if (!array) continue;
    for (const cos::Object& element : *array) {
      auto id = element.as_reference();
      if (!id) continue;
      cos::ObjectPtr annotation = document.get_object(id->number);
      const cos::Dictionary* a = dictionary_of(*annotation);
      auto subtype = a ? a->get_name("Subtype") : std::nullopt;
      if (subtype && *subtype == "Widget") widgets.push_back(*id);
    }
  }
  if (auto r = remove_widget_fields(document, std::move(widgets)); !r) return r;
  if (auto r = clear_destinations_to_removed_pages(document, removed, kept); !r) return r;

  for (cos::ObjectId page : removed) {
    std::uint16_t next = page.generation == 65535 ? 65535 : static_cast<std::uint16_t>(page.generation + 1);
    document.overlay.set(page.number, cos::ObjectSlot::freed(next));
  }
  return {};
}

}  // namespace quill::organize
