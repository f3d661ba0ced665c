#pragma once
// The document outline (bookmarks): the catalog's /Outlines root and its
// items linked by First, Last, Next, Prev and Parent, each with a Title, a
// destination and a Count whose sign tells whether it is open.
//
// A bookmark is addressed by its path of 0-based sibling indices, valid for
// the outline as read at that moment. Damaged outlines (loops, shared items,
// links to non-dictionaries) are read as a tree in which each object occurs
// once; they never fail an operation.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>
#include <cos/object_id_set.hpp>

#include "organize/error.hpp"

namespace quill::organize {

using BookmarkPath = std::vector<std::uint64_t>;

struct OutlineError {
  struct NoBookmark {
    BookmarkPath path;
  };
  struct MoveIntoItself {};
  struct EmptyTitle {};
  struct BadPosition {};
  struct NoTaggedHeadings {};
  struct Organize {
    Error error;
  };
  struct Cos {
    cos::Error error;
  };

  using Detail = std::variant<NoBookmark, MoveIntoItself, EmptyTitle, BadPosition, NoTaggedHeadings, Organize, Cos>;
  Detail detail;

  std::string message() const;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(detail);
  }

  static OutlineError no_bookmark(std::span<const std::uint64_t> path) {
    return {NoBookmark{BookmarkPath(path.begin(), path.end())}};
  }
  static OutlineError not_a_dictionary(const cos::ObjectId& id) { return {Cos{cos::Error::not_a_dictionary(id)}}; }
  static OutlineError organize(Error error) { return {Organize{std::move(error)}}; }
};

template <class T>
using OutlineResult = std::expected<T, OutlineError>;

// ---- Primitives ----

// The catalog's /Outlines when the trailer's /Root and it are references and
// the catalog is a dictionary.
std::optional<cos::ObjectId> outline_root(const cos::Document& document);
// The node's children through First and Next, ending at the first link that
// is no reference, was visited already (it is inserted into `visited`) or is
// no dictionary.
std::vector<cos::ObjectId> outline_children(const cos::Document& document, cos::ObjectId node,
                                            cos::ObjectIdSet& visited);
// As outline_children with a fresh visited set holding only the node.
std::vector<cos::ObjectId> outline_children_of(const cos::Document& document, cos::ObjectId node);

struct ResolvedBookmark {
  cos::ObjectId item;
  cos::ObjectId parent;  // the outline root for a top-level item
};
OutlineResult<ResolvedBookmark> resolve_bookmark(const cos::Document& document, std::span<const std::uint64_t> path);
// The item at a non-empty path, or the outline root for the empty path
// (created, and set on the catalog, when missing).
OutlineResult<cos::ObjectId> bookmark_container(cos::Document& document, std::span<const std::uint64_t> path);

// Sets (or, without a value, removes) one entry of a node; writes nothing when
// the value does not change.
OutlineResult<void> set_outline_entry(cos::Document& document, cos::ObjectId node, std::string_view key,
                                      std::optional<cos::Object> value);
// Links the children in order under the parent (Parent, Prev, Next, and the
// parent's First and Last); Count is left alone.
OutlineResult<void> link_children(cos::Document& document, cos::ObjectId parent, std::span<const cos::ObjectId> kids);
// Rewrites every Count after a structural change, children before parents;
// items keep their open or closed state, former leaves become closed.
OutlineResult<void> recount_outline(cos::Document& document);

// An item is open when its Count is an integer (or an integral finite real)
// of 1 or more.
bool outline_item_open(const cos::Dictionary& item);

// [page /XYZ left top null] for the page at the index.
OutlineResult<cos::Object> page_destination(const cos::Document& document, std::uint64_t page,
                                            std::optional<double> left, std::optional<double> top);
cos::Object xyz_destination(cos::ObjectId page, std::optional<double> left, std::optional<double> top);

// ---- Edits ----

// The new bookmark's path; a closed parent bookmark is opened.
OutlineResult<BookmarkPath> add_bookmark(cos::Document& document, std::span<const std::uint64_t> parent,
                                         std::uint64_t position, std::string_view title, std::uint64_t page,
                                         std::optional<double> left = std::nullopt,
                                         std::optional<double> top = std::nullopt);
OutlineResult<void> rename_bookmark(cos::Document& document, std::span<const std::uint64_t> path,
                                    std::string_view title);
// The item and its descendants stay as unreachable objects.
OutlineResult<void> delete_bookmark(cos::Document& document, std::span<const std::uint64_t> path);
// The moved bookmark's new path. The position counts among the target's
// children without the moved item. A target that does not exist is found
// before anything changes, so a failed move leaves the outline as it was.
OutlineResult<BookmarkPath> move_bookmark(cos::Document& document, std::span<const std::uint64_t> source,
                                          std::span<const std::uint64_t> target_parent, std::uint64_t position);
OutlineResult<void> set_bookmark_destination(cos::Document& document, std::span<const std::uint64_t> path,
                                             std::uint64_t page);

}  // namespace quill::organize
