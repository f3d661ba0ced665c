#pragma once
// One page of a source document as a form XObject of a target document, to
// be drawn anywhere as artwork (stamps, watermarks, backgrounds): the page's
// content, its resources with everything they reach, and a matrix that turns
// the page upright and puts its visible box at the origin. The target gains
// objects but no page and no reference to the form.

#include <cstdint>
#include <optional>
#include <string_view>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/boxes.hpp"
#include "organize/error.hpp"

namespace quill::organize {

struct PageForm {
  cos::ObjectId id;
  double width = 0;   // as drawn: swapped for a page turned by 90 or 270 degrees
  double height = 0;
};

// A page without a visible area (under a point wide or high) fails with
// "page {n} has no visible area" before anything is added.
Result<PageForm> page_as_form_xobject(cos::Document& target, const cos::Document& source, std::uint64_t page);

// The entry read as a box: four finite numbers, normalised; none otherwise.
std::optional<Rect> read_rect_entry(const cos::Document& document, const cos::Dictionary& entries,
                                    std::string_view key);

}  // namespace quill::organize
