#pragma once
// The page list: the page objects in document order with the inheritable
// attributes each receives from its ancestors, read from the page tree of
// any file (damaged ones included) and written back as one flat /Pages node.
//
// The walk keeps its own stack and a visited set, so loops, nodes listed
// twice, deep trees and huge trees all end, without an error.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>
#include <cos/object_id_set.hpp>

#include "organize/error.hpp"

namespace quill::organize {

struct PageEntry {
  cos::ObjectId id;  // with the generation of the reference that led to it
  // The effective Resources, MediaBox, CropBox and Rotate, in that order, at
  // most one each, cloned exactly as stored (a reference stays a reference).
  cos::Dictionary inherited;
};

// The id the catalog's /Pages refers to; NoPageTree when the trailer's
// /Root, the catalog or its /Pages reference is unusable (an inline /Pages
// dictionary included).
Result<cos::ObjectId> pages_root(const cos::Document& document);

// One walk over the page tree, stepped by next(). Reads the document only;
// the document must outlive the walk.
class PageTreeWalk {
 public:
  static Result<PageTreeWalk> start(const cos::Document& document);

  // The next page, or nothing when the walk is over.
  std::optional<PageEntry> next();

 private:
  static constexpr std::size_t attribute_count = 4;
  struct Frame {
    cos::ObjectPtr owner;               // keeps `kids` alive
    const cos::Object* kids = nullptr;  // the kids value, inside owner
    std::size_t next = 0;
    // The nearest holders of Resources, MediaBox, CropBox and Rotate.
    std::array<cos::ObjectPtr, attribute_count> holders;
  };

  explicit PageTreeWalk(const cos::Document& document) : document_(&document) {}

  const cos::Document* document_;
  std::vector<Frame> stack_;
  cos::ObjectIdSet visited_;
};

// Every page in document order.
Result<std::vector<PageEntry>> page_tree_walk(const cos::Document& document);
Result<std::uint64_t> page_count(const cos::Document& document);

// Writes the list as the page tree: the root lists every entry directly (an
// id listed twice is referenced twice), each page gets /Parent and copies of
// the attributes it inherited, and the root keeps none of them. Intermediate
// nodes of the old tree stay, unreferenced.
Result<void> rebuild_page_tree(cos::Document& document, std::span<const PageEntry> pages);

// For a document whose page tree lists no pages: a new root listing every
// /Type /Page object in the order they are stored in the file. The number of
// pages placed; 0 when the tree already lists pages or none was found.
Result<std::uint64_t> recover_page_tree(cos::Document& document);

// The addressing rule of every operation taking page indices, applied before
// any change: the first index not below the page count is PageOutOfRange; with
// no pages at all any index fails with "the document's page tree lists no
// pages: the file is damaged".
Result<void> check_page_indices(std::span<const PageEntry> pages, std::span<const std::uint64_t> indices);

}  // namespace quill::organize
