#pragma once
// A new outline branch made from the headings of a tagged document: one
// container, inserted as the first top-level bookmark, whose descendants
// mirror the heading levels and point at each heading's page and structure
// element.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/outline.hpp"

namespace quill::organize {

struct Heading {
  std::string text;
  std::uint64_t page = 0;                 // 0-based
  std::optional<cos::ObjectId> element;   // the structure element, when known
  std::uint8_t level = 1;                 // 1 is the outermost
};

// The container's path, always [0]. Every page index is tested before
// anything is written.
OutlineResult<BookmarkPath> bookmarks_from_headings(cos::Document& document, std::string_view container_title,
                                                    std::span<const Heading> headings);

}  // namespace quill::organize
