#include "organize/field_names.hpp"

#include <fmt/format.h>

#include <cos/text_string.hpp>

#include "organize/limits.hpp"
#include "organize/object_edit.hpp"
#include "organize/page_tree.hpp"

namespace quill::organize {

namespace {

// A reference is loaded once; a direct value is used as it stands.
cos::ObjectPtr one_step(const cos::Document& document, const cos::Object& value) { return document.resolve(value); }

std::string partial_name(const cos::Document& document, const cos::Dictionary& field) {
  const cos::Object* t = field.get("T");
  if (!t) return {};
  cos::ObjectPtr value = one_step(document, *t);
  const cos::String* text = value->as_string();
  return text ? cos::decode_text_string(text->bytes) : std::string();
}

// The shared walk; `name` turns (parent, partial, id) into the name passed down.
template <class Naming>
void walk_field_tree(const cos::Document& document, cos::ObjectId field, const std::string& parent,
                     cos::ObjectIdSet& visited, std::uint8_t level, Naming& naming) {
  if (level > limits::field_depth) return;
  if (visited.insert(field)) return;
  cos::ObjectPtr object = document.get_object(field.number);
  const cos::Dictionary* dict = dictionary_of(*object);
  if (!dict) return;
  std::string down = naming(parent, partial_name(document, *dict), field);
  const cos::Object* kids_value = dict->get("Kids");
  if (!kids_value) return;
  cos::ObjectPtr kids = one_step(document, *kids_value);
  const cos::Array* array = kids->as_array();
  if (!array) return;
  for (const cos::Object& kid : *array) {
    if (auto id = kid.as_reference())
      walk_field_tree(document, *id, down, visited, static_cast<std::uint8_t>(level + 1), naming);
  }
}

}  // namespace

std::string join_field_name(std::string_view parent, std::string_view partial) {
  if (!parent.empty() && !partial.empty()) return fmt::format("{}.{}", parent, partial);
  return std::string(parent.empty() ? partial : parent);
}

Result<std::vector<cos::ObjectId>> form_field_roots(const cos::Document& document) {
  std::vector<cos::ObjectId> roots;
  if (auto root = document.root_reference()) {
    cos::ObjectPtr catalog = document.get_object(root->number);
    const cos::Dictionary* catalog_dict = dictionary_of(*catalog);
    const cos::Object* acroform_value = catalog_dict ? catalog_dict->get("AcroForm") : nullptr;
    cos::ObjectPtr acroform = acroform_value ? one_step(document, *acroform_value) : nullptr;
    const cos::Dictionary* form = acroform ? dictionary_of(*acroform) : nullptr;
    const cos::Object* fields_value = form ? form->get("Fields") : nullptr;
    cos::ObjectPtr fields = fields_value ? one_step(document, *fields_value) : nullptr;
    if (const cos::Array* array = fields ? fields->as_array() : nullptr) {
      for (const cos::Object& element : *array)
        if (auto id = element.as_reference()) roots.push_back(*id);
    }
  }
  auto pages = page_tree_walk(document);
  if (!pages) return std::unexpected(pages.error());
  for (const PageEntry& page : *pages) {
    cos::ObjectPtr page_object = document.get_object(page.id.number);
    const cos::Dictionary* page_dict = dictionary_of(*page_object);
    const cos::Object* annots_value = page_dict ? page_dict->get("Annots") : nullptr;
    if (!annots_value) continue;
    cos::ObjectPtr annots = one_step(document, *annots_value);
    const cos::Array* array = annots->as_array();
    if (!array) continue;
    for (const cos::Object& element : *array) {
      auto id = element.as_reference();
      if (!id) continue;  // a widget written into /Annots is no field of its own
      cos::ObjectPtr annotation = document.get_object(id->number);
      const cos::Dictionary* a = dictionary_of(*annotation);
      const cos::Object* subtype = a ? a->get("Subtype") : nullptr;
      if (!subtype || !subtype->is_name("Widget")) continue;
      cos::ObjectId at = *id;
      for (std::size_t step = 0; step < limits::field_climb; ++step) {
        auto loaded = document.load_object(at.number);
        const cos::Dictionary* d = loaded ? dictionary_of(**loaded) : nullptr;
        const cos::Object* parent = d ? d->get("Parent") : nullptr;
        if (!parent || !parent->is_reference() || *parent->as_reference() == at) break;
        at = *parent->as_reference();
      }
      roots.push_back(at);
    }
  }
  return roots;
}

void collect_field_names(const cos::Document& document, cos::ObjectId field, const std::string& parent,
                         cos::ObjectIdSet& visited, std::uint8_t level, NameSet& names) {
  auto naming = [&](const std::string& up, const std::string& partial, cos::ObjectId) {
    std::string full = join_field_name(up, partial);
    if (!partial.empty()) names.insert(full);
    return full;
  };
  walk_field_tree(document, field, parent, visited, level, naming);
}

void plan_field_renames_in_tree(const cos::Document& document, cos::ObjectId field, const std::string& parent,
                                NameSet& names, cos::ObjectIdSet& visited, std::uint8_t level,
                                std::vector<FieldRename>& out) {
  auto naming = [&](const std::string& up, const std::string& partial, cos::ObjectId id) -> std::string {
    if (partial.empty()) return up;
    std::string full = join_field_name(up, partial);
    if (!names.empty() && names.contains(full)) {
      for (std::uint64_t n = 1;; ++n) {
        std::string candidate = fmt::format("{}-{}", partial, n);
        std::string candidate_full = join_field_name(up, candidate);
        if (names.contains(candidate_full)) continue;
        out.push_back(FieldRename{candidate, full, id, candidate_full});
        names.insert(candidate_full);
        return candidate_full;
      }
    }
    names.insert(full);
    return full;
  };
  walk_field_tree(document, field, parent, visited, level, naming);
}

std::vector<FieldRename> plan_field_renames(const cos::Document& document, std::span<const cos::ObjectId> roots,
                                            NameSet& names) {
  std::vector<FieldRename> out;
  cos::ObjectIdSet visited;
  for (cos::ObjectId root : roots) plan_field_renames_in_tree(document, root, {}, names, visited, 0, out);
  return out;
}

Result<std::vector<FieldNamePair>> rename_imported_fields(cos::Document& target,
                                                          std::span<const cos::ObjectId> imported_roots) {
  NameSet names;
  cos::ObjectIdSet visited;
  auto own = form_field_roots(target);
  if (!own) return std::unexpected(own.error());
  for (cos::ObjectId root : *own) collect_field_names(target, root, {}, visited, 0, names);

  std::vector<FieldRename> renames = plan_field_renames(target, imported_roots, names);
  std::vector<FieldNamePair> pairs;
  for (const FieldRename& rename : renames) {
    if (auto set = set_object_entry(target, rename.field, "T", cos::text_string_object(rename.new_partial)); !set)
      return std::unexpected(set.error());
    pairs.emplace_back(rename.old_full, rename.new_full);
  }
  return pairs;
}

std::vector<std::vector<FieldNamePair>> plan_combined_field_renames(std::span<const cos::Document* const> documents) {
  std::vector<std::vector<FieldNamePair>> out;
  NameSet names;
  for (const cos::Document* document : documents) {
    std::vector<FieldNamePair>& pairs = out.emplace_back();
    auto roots = form_field_roots(*document);
    if (!roots) continue;
    for (const FieldRename& rename : plan_field_renames(*document, *roots, names))
      pairs.emplace_back(rename.old_full, rename.new_full);
  }
  return out;
}

}  // namespace quill::organize
