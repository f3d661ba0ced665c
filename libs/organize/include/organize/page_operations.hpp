#pragma once
// Rotating, moving, reversing and inserting pages. Pages are addressed by
// their 0-based position in the page list; every index is tested before the
// first write. Moving, reversing and inserting rebuild a flat page tree;
// rotating changes only the page dictionaries.

#include <cstdint>
#include <span>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/error.hpp"

namespace quill::organize {

// A /Rotate value as a viewer reads it: a reference resolved, an integer or
// an integral finite real (saturated) reduced into 0..359; anything else,
// and a missing value, is 0.
std::int64_t rotation_value(const cos::Document& document, const cos::Object* value);

// Adds the degrees (a multiple of 90, any sign) to each page's rotation; an
// index given twice rotates twice. Every page ends with its own /Rotate.
Result<void> rotate_pages(cos::Document& document, std::span<const std::uint64_t> pages, std::int64_t degrees);

// The page's effective rotation, 0..359.
Result<std::int64_t> page_rotation(const cos::Document& document, std::uint64_t page);

// Moves the selected pages, in document order, before the remaining page at
// the target position (after the last when the target is beyond the end).
// An empty selection rebuilds the tree with the order unchanged.
Result<void> move_pages(cos::Document& document, std::span<const std::uint64_t> pages, std::uint64_t target);

// Reverses the order of the pages at the selected positions (at least two);
// other pages stay where they are.
Result<void> reverse_pages(cos::Document& document, std::span<const std::uint64_t> pages);

// An empty page of the given size in points at the position (appended when
// beyond the end). Sizes that are not finite or below one point are refused
// before anything is added.
Result<cos::ObjectId> insert_blank_page(cos::Document& document, std::uint64_t position, double width, double height);

}  // namespace quill::organize
