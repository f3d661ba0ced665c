#pragma once
// The page list: every page of a document in document order, each with the
// entries it inherits from its ancestors (Resources, MediaBox, CropBox,
// Rotate) filled in. Reads the document through get_object and never changes
// it; a malformed page tree gives fewer pages, never an error.

#include <array>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include <cos/document.hpp>

namespace quill::measure {

struct PageEntry {
  // A copy of the page's dictionary; inherited entries it lacked are appended
  // in the order Resources, MediaBox, CropBox, Rotate, copied as they stand.
  cos::Dictionary dictionary;
  // The reference through which the page was reached.
  cos::ObjectId id;
};

// One level of the walk: the Kids array (or a node whose /Kids is an inline
// array) being visited, and the nearest node at or above it holding each
// inheritable key.
struct PageWalkFrame {
  cos::ObjectPtr node;
  std::size_t next = 0;
  std::array<cos::ObjectPtr, 4> sources;  // Resources, MediaBox, CropBox, Rotate
};

// The state of one walk. Borrows the document for its lifetime.
struct PageWalk {
  const cos::Document* document = nullptr;
  std::vector<PageWalkFrame> stack;  // last is top
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> visited;
};

// A walk positioned before the first page; empty when there is no usable
// /Root or /Pages reference.
PageWalk start_page_walk(const cos::Document& document);
// The next page, or none when the walk is over.
std::optional<PageEntry> page_tree_next(PageWalk& walk);
// Every page in document order.
std::vector<PageEntry> page_list(const cos::Document& document);

}  // namespace quill::measure
