#pragma once
// The frame every widget appearance starts with (background and border from
// /MK and /BS), the colour operators read from /MK, and the small writers of
// appearance content and Form XObjects.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <cos/document.hpp>

#include "forms/widget_geometry.hpp"

namespace quill::forms {

struct FramePaint {
  std::string content;  // operators, each ending with a line feed
  double inset = 0;     // how far the border reaches into the box
};

// Background and border of a widget box W x H. Reads the document only.
FramePaint paint_frame(const cos::Document& document, const cos::Dictionary& widget, double width, double height);
// The fill operator ("g", "rg" or "k") of an /MK colour array of 1, 3 or 4
// numbers; none for anything else.
std::optional<std::string> mk_fill_colour(const cos::Document& document, const cos::Dictionary* mk,
                                          std::string_view key);
// The stroking form of a fill operator; "0 G" for anything else.
std::string stroke_colour(std::string_view fill);
// The three numbers of a direct /MK array of exactly three numbers.
std::optional<std::string> mk_rgb_color(const cos::Dictionary& mk, std::string_view key);
// "0 g", then the closed polygon filled.
std::string polygon_fill_path(const std::vector<std::pair<double, double>>& points);
// A Flate-compressed Form XObject of the content, without resources, added
// as a new object; returns the reference.
cos::Object add_form_xobject(const FormGeometry& geometry, cos::Document& document, std::string_view content);
// A Flate-compressed Form XObject with the given resources, not yet added.
cos::Stream form_xobject(const FormGeometry& geometry, std::string_view content, cos::Dictionary resources);

}  // namespace quill::forms
