#pragma once
// Page geometry read from a page dictionary (normally a PageEntry's, so that
// inherited boxes and rotation are seen). Every value may be a reference; it
// is resolved through the document. None of these fails: bad input gives the
// defaults ([0 0 612 792], rotation 0, user unit 1).

#include <array>
#include <optional>

#include <cos/document.hpp>

#include "measure/page_list.hpp"

namespace quill::measure {

// llx, lly, urx, ury.
using Box = std::array<double, 4>;

// Four finite numbers of an array (non-numbers skipped), normalised.
std::optional<Box> read_rect(const cos::Document& document, const cos::Object* value);
// The media box intersected with the crop box when that leaves an area.
Box page_crop_box(const cos::Dictionary& page, const cos::Document& document);
// 0, 90, 180 or 270.
int page_rotation(const cos::Dictionary& page, const cos::Document& document);
inline int page_rotation(const PageEntry& page, const cos::Document& document) {
  return page_rotation(page.dictionary, document);
}
// 1 to 75000.
double page_user_unit(const cos::Dictionary& page, const cos::Document& document);
// Width and height of the displayed page in points.
std::array<double, 2> page_view_size(const cos::Dictionary& page, const cos::Document& document);
// [a b c d e f] from the displayed page (origin lower left, in points) to the
// page's user space.
std::array<double, 6> page_view_matrix(const cos::Dictionary& page, const cos::Document& document);

}  // namespace quill::measure
