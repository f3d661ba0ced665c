#pragma once
// Clearing the destinations that lead to removed pages, in a fixed set of
// places only (no search of the object graph): the named destinations (the
// catalog's /Dests dictionary and the /Names /Dests name tree), the outline,
// the link annotations of the kept pages and the catalog's /OpenAction.
// Nothing is re-pointed: dead named destinations are deleted, outline items
// and links lose their /Dest or go-to /A, the catalog its /OpenAction.

#include <optional>
#include <span>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/error.hpp"
#include "organize/page_tree.hpp"

namespace quill::organize {

// Whether an explicit destination (an array, or a dictionary's /D) begins
// with a reference to a removed page (number and generation equal).
bool targets_removed_page(const cos::Document& document, const cos::Object& value,
                          std::span<const cos::ObjectId> removed);

// The explicit test, plus names and strings naming a destination deleted in
// this call (compared byte for byte).
struct DeadDestinationTest {
  const cos::Document& document;
  const std::vector<cos::Bytes>& removed_names;
  std::span<const cos::ObjectId> removed_ids;

  bool is_dead(const cos::Object* value) const;
};

// Removes the entries leading to removed pages, appending their keys to the
// removed names; whether any was removed.
bool prune_dests_dictionary(const cos::Document& document, cos::Dictionary& dests,
                            std::span<const cos::ObjectId> removed, std::vector<cos::Bytes>& removed_names);
// Drops the node's dead /Names pairs (its /Limits stay) and pushes its kids,
// to be taken off in array order; whether the node changed.
bool prune_name_tree_node(const cos::Document& document, cos::Dictionary& node, std::span<const cos::ObjectId> removed,
                          std::vector<cos::Bytes>& removed_names, std::vector<cos::ObjectId>& stack);
// Prunes the whole tree; indirect nodes are written back where they lie, a
// changed direct root is returned for the caller to store.
Result<std::optional<cos::Dictionary>> prune_dests_name_tree(cos::Document& document, const cos::Object& root,
                                                             std::span<const cos::ObjectId> removed,
                                                             std::vector<cos::Bytes>& removed_names);

Result<void> clear_destinations_to_removed_pages(cos::Document& document, std::span<const cos::ObjectId> removed,
                                                 std::span<const PageEntry> kept);

}  // namespace quill::organize
