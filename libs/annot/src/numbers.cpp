#include "annot/numbers.hpp"

#include <cmath>
#include <limits>

namespace quill::annot {

std::optional<std::int64_t> integral_value(const cos::Object& value) {
  if (const auto i = value.as_integer()) return *i;
  if (!value.is_real()) return std::nullopt;
  const double d = *value.as_number();
  if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
  if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

int quarter_turn_angle(std::int64_t value) {
  std::int64_t r = value % 360;
  if (r < 0) r += 360;
  return static_cast<int>(r / 90 * 90);
}

std::vector<double> flatten_points(const std::vector<Point>& points) {
  std::vector<double> out;
  out.reserve(points.size() * 2);
  for (const Point& p : points) {
    out.push_back(p.x);
    out.push_back(p.y);
  }
  return out;
}

std::vector<double> flatten_quads(const std::vector<Quad>& quads) {
  std::vector<double> out;
  out.reserve(quads.size() * 8);
  for (const Quad& q : quads) out.insert(out.end(), q.begin(), q.end());
  return out;
}

cos::Array real_array(const std::vector<double>& numbers) {
  cos::Array out;
  out.reserve(numbers.size());
  for (double n : numbers) out.emplace_back(n);
  return out;
}

cos::Array ink_list_arrays(const std::vector<std::vector<Point>>& strokes) {
  cos::Array out;
  for (const auto& stroke : strokes) {
    if (!stroke.empty()) out.emplace_back(real_array(flatten_points(stroke)));
  }
  return out;
}

cos::Array outline_arrays(const std::vector<std::vector<Point>>& contours) {
  cos::Array out;
  for (const auto& contour : contours) {
    if (contour.size() > 2) out.emplace_back(real_array(flatten_points(contour)));
  }
  return out;
}

std::vector<std::vector<Point>> read_ink_list(const cos::Document& document, const cos::Array& elements) {
  std::vector<std::vector<Point>> strokes;
  strokes.reserve(elements.size());
  for (const cos::Object& element : elements) {
    std::vector<Point> stroke;
    const cos::ObjectPtr resolved = document.resolve(element);
    if (const cos::Array* array = resolved->as_array()) {
      std::vector<double> numbers;
      for (const cos::Object& item : *array) {
        if (const auto n = document.resolve(item)->as_number()) numbers.push_back(*n);
      }
      for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) stroke.push_back({numbers[i], numbers[i + 1]});
    }
    strokes.push_back(std::move(stroke));
  }
  return strokes;
}

std::optional<Box> points_bounds(const std::vector<Point>& points, std::optional<Box> initial) {
  if (points.empty()) return initial;
  Box box = initial ? *initial : Box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const Point& p : points) {
    box[0] = std::fmin(box[0], p.x);
    box[1] = std::fmin(box[1], p.y);
    box[2] = std::fmax(box[2], p.x);
    box[3] = std::fmax(box[3], p.y);
  }
  return box;
}

}  // namespace quill::annot
