#pragma once
// Form field full names across documents: the names a document's fields
// carry, and new partial names ("Name-1", "Name-2", ...) for imported fields
// whose full names are already taken. Names are compared as exact UTF-8
// bytes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>
#include <cos/object_id_set.hpp>

#include "organize/error.hpp"

namespace quill::organize {

using NameSet = std::unordered_set<std::string>;
using FieldNamePair = std::pair<std::string, std::string>;  // old full name, new full name

struct FieldRename {
  std::string new_partial;
  std::string old_full;
  cos::ObjectId field;
  std::string new_full;
};

// "parent.partial", or whichever of the two is not empty.
std::string join_field_name(std::string_view parent, std::string_view partial);

// The interactive form's root fields, then the topmost ancestor of every
// widget of the page list (duplicates possible). Fails only without a page tree.
Result<std::vector<cos::ObjectId>> form_field_roots(const cos::Document& document);

void collect_field_names(const cos::Document& document, cos::ObjectId field, const std::string& parent,
                         cos::ObjectIdSet& visited, std::uint8_t level, NameSet& names);

// The renames that make every full name of the trees unique in the set (the
// set is extended), in walk order.
std::vector<FieldRename> plan_field_renames(const cos::Document& document, std::span<const cos::ObjectId> roots,
                                            NameSet& names);
void plan_field_renames_in_tree(const cos::Document& document, cos::ObjectId field, const std::string& parent,
                                NameSet& names, cos::ObjectIdSet& visited, std::uint8_t level,
                                std::vector<FieldRename>& out);

// Renames the imported fields (ids in the target, not yet in its form) whose
// full names clash with the target's own or with each other's.
Result<std::vector<FieldNamePair>> rename_imported_fields(cos::Document& target,
                                                          std::span<const cos::ObjectId> imported_roots);

// What combining the documents in this order would rename, per document.
std::vector<std::vector<FieldNamePair>> plan_combined_field_renames(std::span<const cos::Document* const> documents);

}  // namespace quill::organize
