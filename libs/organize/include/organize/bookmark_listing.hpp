#pragma once
// Reading the outline as a flat, paged list in reading order, each bookmark
// with its path, cleaned-up title, open state and the page (and view) its
// destination leads to; and the destination resolution that serves it.
// The listing never fails: damage gives shorter lists or entries without a
// page.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>
#include <cos/object_id_set.hpp>

#include "organize/outline.hpp"

namespace quill::organize {

struct BookmarkView {
  cos::Bytes fit;                            // XYZ, Fit, FitH, ... as stored
  std::vector<std::optional<double>> params;  // at most 4; empty slot for a non-number
  friend bool operator==(const BookmarkView&, const BookmarkView&) = default;
};

struct BookmarkEntry {
  std::optional<std::uint64_t> page;  // 0-based; none when no page of this document is reached
  BookmarkPath path;
  std::string title;
  std::optional<BookmarkView> view;  // only with a page
  cos::ObjectId id;
  bool open = false;
};

struct BookmarkListing {
  std::optional<std::uint64_t> next_offset;  // the skip of the following call; none at the end
  std::vector<BookmarkEntry> entries;
};

inline constexpr std::uint64_t no_take_limit = std::numeric_limits<std::uint64_t>::max();

// Depth limit 0 lists only the top level; skip and take page the listing.
BookmarkListing list_bookmarks(const cos::Document& document, std::uint64_t depth_limit, std::uint64_t skip,
                               std::uint64_t take);

// Depth-first, pre-order walk over the items below the outline root.
class OutlineWalk {
 public:
  OutlineWalk(const cos::Document& document, cos::ObjectId root, std::uint64_t depth_limit);

  std::optional<cos::ObjectId> next();
  // The current item's path: each frame's visit count minus one.
  BookmarkPath path() const;

 private:
  struct Frame {
    std::optional<cos::ObjectId> next_sibling;
    std::uint64_t visits = 0;
  };
  const cos::Document* document_;
  std::vector<Frame> frames_;
  std::optional<cos::ObjectId> pending_first_child_;
  cos::ObjectIdSet visited_;
  std::uint64_t depth_limit_;
};

// Page lookups and the named destinations, each built once per listing.
class DestinationResolver {
 public:
  explicit DestinationResolver(const cos::Document& document);

  std::optional<std::uint64_t> page_index(const cos::Object& element) const;
  std::optional<cos::Object> named_destination(const cos::Document& document, const cos::Bytes& name);

 private:
  void build_name_cache(const cos::Document& document);

  std::unordered_map<cos::ObjectId, std::uint64_t, cos::ObjectIdHash> pages_;
  std::uint64_t page_count_ = 0;
  std::optional<std::unordered_map<cos::Bytes, cos::Object>> names_;
};

// The elements of the explicit destination the object leads to, through at
// most 8 dictionary or name steps.
std::optional<cos::Array> resolve_destination(const cos::Document& document, DestinationResolver& resolver,
                                              const cos::Object& destination, int depth = 0);
std::optional<cos::Object> named_destination(DestinationResolver& resolver, const cos::Document& document,
                                             const cos::Bytes& name);
std::optional<std::uint64_t> destination_page_index(const DestinationResolver& resolver, const cos::Object& element);

}  // namespace quill::organize
