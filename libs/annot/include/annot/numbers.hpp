#pragma once
// Points, quadrilaterals and number arrays: the conversions between the
// library's point lists and PDF arrays, and the integral-number reading that
// flags and rotation keys share.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <cos/document.hpp>

namespace quill::annot {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};
using Quad = std::array<double, 8>;  // x1 y1 x2 y2 x3 y3 x4 y4, as in /QuadPoints
using Box = std::array<double, 4>;   // x0 y0 x1 y1

// An Integer, or a finite Real without fraction (saturated to 64 bits).
std::optional<std::int64_t> integral_value(const cos::Object& value);
// A rotation key's value reduced to 0..359 and rounded down to 0, 90, 180 or 270.
int quarter_turn_angle(std::int64_t value);

std::vector<double> flatten_points(const std::vector<Point>& points);
std::vector<double> flatten_quads(const std::vector<Quad>& quads);
cos::Array real_array(const std::vector<double>& numbers);
// One array of Reals per non-empty point list.
cos::Array ink_list_arrays(const std::vector<std::vector<Point>>& strokes);
// One array of Reals per point list of more than two points.
cos::Array outline_arrays(const std::vector<std::vector<Point>>& contours);
// One point list per element: arrays give their numbers (references
// resolved, non-numbers skipped) paired, an odd last number dropped.
std::vector<std::vector<Point>> read_ink_list(const cos::Document& document, const cos::Array& elements);
inline std::vector<std::vector<Point>> ink_strokes(const cos::Array& elements, const cos::Document& document) {
  return read_ink_list(document, elements);
}

// The smallest box holding the points and the initial box; a NaN never
// replaces a number.
std::optional<Box> points_bounds(const std::vector<Point>& points, std::optional<Box> initial);

}  // namespace quill::annot
