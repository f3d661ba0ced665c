#pragma once
// The annotation library's page walk: the page object ids in document order.
// Cycles and shared kids are visited once; the walk stops after 1,000,000
// distinct nodes. Reads the document only.

#include <expected>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include <cos/document.hpp>

#include "annot/error.hpp"

namespace quill::annot {

// The walk's state; borrows the document for its lifetime.
struct PageWalker {
  const cos::Document* document = nullptr;
  std::vector<std::pair<cos::ObjectPtr, std::size_t>> stack;  // (Kids array, next position); last is top
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> visited;
};

// The next page's id, or none when the walk is over.
std::optional<cos::ObjectId> page_tree_next(PageWalker& walker);

// NoPageTree when the trailer's /Root or the catalog's /Pages is no reference.
std::expected<std::vector<cos::ObjectId>, AnnotError> page_ids(const cos::Document& document);

}  // namespace quill::annot
