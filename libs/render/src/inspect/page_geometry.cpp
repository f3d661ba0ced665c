#include "render/page_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "render/limits.hpp"

namespace quill::render {
namespace {

// Divisors below this count as this.
constexpr double min_divisor = 0.001;

double at_least_min(double v) { return std::fmax(v, min_divisor); }

std::array<double, 2> fraction_to_pdf(const std::array<float, 4>& box, std::uint16_t rotation, double fx,
                                      double fy) {
  const double x0 = box[0], y1 = box[3];
  const double bw = static_cast<double>(box[2]) - box[0];
  const double bh = static_cast<double>(box[3]) - box[1];
  switch (rotation) {
    case 90: return {x0 + fy * bw, y1 - (1 - fx) * bh};
    case 180: return {x0 + (1 - fx) * bw, y1 - (1 - fy) * bh};
    case 270: return {x0 + (1 - fy) * bw, y1 - fx * bh};
    default: return {x0 + fx * bw, y1 - fy * bh};
  }
}

bool quarter_turned(std::uint16_t rotation) { return rotation == 90 || rotation == 270; }

}  // namespace

std::array<std::array<double, 2>, 4> PageGeometry::quad_points(const std::array<double, 4>& rect) const {
  const double w = at_least_min(view_width), h = at_least_min(view_height);
  const double fx0 = rect[0] / w, fy0 = rect[1] / h, fx1 = rect[2] / w, fy1 = rect[3] / h;
  return {fraction_to_pdf(box, rotation, fx0, fy0), fraction_to_pdf(box, rotation, fx1, fy0),
          fraction_to_pdf(box, rotation, fx0, fy1), fraction_to_pdf(box, rotation, fx1, fy1)};
}

std::pair<std::optional<double>, std::optional<double>> PageGeometry::view_to_pdf(std::optional<double> x,
                                                                                  std::optional<double> y) const {
  const bool has_x = x && std::isfinite(*x);
  const bool has_y = y && std::isfinite(*y);
  const double fx = has_x ? *x / at_least_min(view_width) : 0.0;
  const double fy = has_y ? *y / at_least_min(view_height) : 0.0;
  const auto p = fraction_to_pdf(box, rotation, fx, fy);
  const bool pdf_x = quarter_turned(rotation) ? has_y : has_x;
  const bool pdf_y = quarter_turned(rotation) ? has_x : has_y;
  return {pdf_x ? std::optional<double>(p[0]) : std::nullopt, pdf_y ? std::optional<double>(p[1]) : std::nullopt};
}

std::pair<std::optional<double>, std::optional<double>> PageGeometry::pdf_to_view_fraction(
    std::optional<double> x, std::optional<double> y, int extra_rotation) const {
  const double bw = static_cast<double>(box[2]) - box[0];
  const double bh = static_cast<double>(box[3]) - box[1];
  std::optional<double> nx, ny;
  if (x) {
    const double v = (*x - box[0]) / at_least_min(bw);
    if (std::isfinite(v)) nx = std::clamp(v, 0.0, 1.0);
  }
  if (y) {
    const double v = (box[3] - *y) / at_least_min(bh);
    if (std::isfinite(v)) ny = std::clamp(v, 0.0, 1.0);
  }
  auto flip = [](std::optional<double> v) { return v ? std::optional<double>(1 - *v) : std::nullopt; };
  const int r = ((extra_rotation % 360) + 360 + rotation) % 360;
  switch (r) {
    case 90: return {flip(ny), nx};
    case 180: return {flip(nx), flip(ny)};
    case 270: return {ny, flip(nx)};
    default: return {nx, ny};
  }
}

PageGeometry inspected_page_geometry(const std::array<float, 4>& media, const std::array<float, 4>& crop,
                                     float user_unit, std::uint16_t rotation, std::uint64_t index) {
  PageGeometry page;
  page.label = std::to_string(index + 1);
  page.rotation = rotation;
  // fmax and fmin take the other operand when one is NaN.
  const float x0 = std::fmax(media[0], crop[0]);
  const float x1 = std::fmax(x0, std::fmin(media[2], crop[2]));
  const float y0 = std::fmax(media[1], crop[1]);
  const float y1 = std::fmax(y0, std::fmin(media[3], crop[3]));
  page.box = {x0, y0, x1, y1};

  const float w = x1 - x0, h = y1 - y0;
  const float u = user_unit;
  float width, height;
  if (std::fabs(w) <= degenerate_page_extent || std::fabs(h) <= degenerate_page_extent) {
    width = a4_width_pt;
    height = a4_height_pt;
  } else {
    float m = 1.0f / u;
    if (u * m < 1.0f) m = std::nextafter(m, INFINITY);
    width = std::max(w, m);
    height = std::max(h, m);
  }
  width *= u;
  height *= u;
  if (quarter_turned(rotation)) std::swap(width, height);
  if (!std::isfinite(width) || !std::isfinite(height) || width < 1.0f || height < 1.0f) {
    width = 612.0f;
    height = 792.0f;
  }
  page.view_width = width;
  page.view_height = height;
  return page;
}

}  // namespace quill::render
