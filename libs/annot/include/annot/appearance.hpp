#pragma once
// The comment appearance generator: a new Form XObject that draws a comment
// from its own keys, or none when the kind is not drawn or its keys are
// unusable. A pure function of one dictionary: no reference is resolved (a
// referenced value counts as the wrong type) and the document is not read.
//
// Each appearance is bounded (see limits.hpp): a comment whose drawing would
// exceed the budget gets no appearance, never a cut-off one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cos/object.hpp>

#include "annot/numbers.hpp"

namespace quill::annot {

std::optional<cos::Stream> annot_build_appearance(const cos::Dictionary& dict);

// A strict number array: every element an Integer or Real, else none.
std::optional<std::vector<double>> number_array(const cos::Dictionary& dict, std::string_view key);
// /BS /W (direct dictionary, W > 0 else 0), else the third number of /Border, else 1.
double appearance_border_width(const cos::Dictionary& dict);
// "[...] 0 d\n" for a dashed /BS, else empty.
std::string dash_operator(const cos::Dictionary& dict);

// /Type /XObject /Subtype /Form /FormType 1 /BBox /Resources, Flate content.
cos::Stream form_xobject(const Box& box, std::string_view content, cos::Dictionary resources);
inline cos::Stream make_appearance_stream(const Box& box, std::string_view content, cos::Dictionary resources) {
  return form_xobject(box, content, std::move(resources));
}
// Adds the /Matrix that maps the unrotated box [0 0 W H] onto the rectangle.
cos::Stream with_rotation_matrix(cos::Stream form, int rotation, const Box& rect);

// /BFStampRotate and /BFPictureRotate as 0, 90, 180 or 270.
int stamp_rotation(const cos::Dictionary& dict);
int picture_rotation(const cos::Dictionary& dict);

// The Catmull-Rom curves through three or more points, one "c" line each.
// Both paths are empty when they would pass the appearance budget.
std::string smooth_ink_path(const std::vector<Point>& points);
// The scalloped outline of a polygon with scallop size r.
std::string cloud_path(const std::vector<Point>& points, double r);

}  // namespace quill::annot
