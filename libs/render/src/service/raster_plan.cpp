#include "render/raster_plan.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <fmt/format.h>

#include "render/limits.hpp"
#include "render/number_text.hpp"

namespace quill::render {
namespace {

// Minimum and maximum where a NaN on one side gives the other value.
float min_num(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
float max_num(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

double min_num(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
double max_num(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

// The overlap of two ranges, 0 when they do not meet; a NaN edge gives way to
// the other range's edge.
float extent(double a0, double a1, double b0, double b1) {
  const double left = max_num(min_num(a0, a1), min_num(b0, b1));
  const double right = min_num(max_num(a0, a1), max_num(b0, b1));
  return static_cast<float>(std::max(right, left) - left);
}

std::uint32_t page_side_px(float points, float scale) {
  const float product = points * scale - pixel_round_slack;
  if (!std::isfinite(product)) return 1;
  const float up = std::ceil(product);
  if (up < 1) return 1;
  if (up > static_cast<float>(max_page_side_px)) return max_page_side_px;
  return static_cast<std::uint32_t>(up);
}

std::uint32_t tile_side_px(std::uint32_t side) { return std::clamp<std::uint32_t>(side, 1, max_tile_side_px); }

}  // namespace

float user_unit_reciprocal(float user_unit) {
  float r = 1.0f / user_unit;
  if (!std::isfinite(r) || !std::isfinite(user_unit) || user_unit <= 0) return r;
  while (r * user_unit < 1.0f) r = std::nextafter(r, INFINITY);
  for (;;) {
    const float lower = std::nextafter(r, 0.0f);
    if (lower * user_unit >= 1.0f) r = lower;
    else break;
  }
  return r;
}

DisplayedSize displayed_page_size(const PageBoxes& boxes) {
  const auto& m = boxes.media;
  const auto& c = boxes.crop.value_or(boxes.media);
  float w = extent(m[0], m[2], c[0], c[2]);
  float h = extent(m[1], m[3], c[1], c[3]);
  const float uu = boxes.user_unit;
  if (std::fabs(w) <= degenerate_page_extent || std::fabs(h) <= degenerate_page_extent) {
    w = a4_width_pt;
    h = a4_height_pt;
  } else {
    const float least = user_unit_reciprocal(uu);
    w = max_num(w, least);
    h = max_num(h, least);
  }
  w *= uu;
  h *= uu;
  if (boxes.rotation == 1 || boxes.rotation == 3) std::swap(w, h);
  return {w, h};
}

std::expected<RasterPlan, std::string> plan_raster(const RenderRequest& request, DisplayedSize size,
                                                   bool strict_scale) {
  const std::uint64_t n = request.page + 1;
  const float W = size.width;
  const float H = size.height;
  if (!std::isfinite(W) || !std::isfinite(H) || W < min_page_side_pt || H < min_page_side_pt) {
    return std::unexpected(fmt::format("page {} has an empty or invalid page box ({}\u00d7{} pt)", n, float_text(W),
                                       float_text(H)));
  }

  RasterPlan plan;
  if (const Tile* tile = std::get_if<Tile>(&request.region)) {
    // A NaN scale is taken as the smallest tile scale.
    plan.scale = std::isnan(request.scale) ? min_tile_scale : std::clamp(request.scale, min_tile_scale, max_tile_scale);
    plan.width = tile_side_px(tile->width);
    plan.height = tile_side_px(tile->height);
    plan.x = tile->x;
    plan.y = tile->y;
  } else {
    const float wc = std::max(W, 1.0f);
    const float hc = std::max(H, 1.0f);
    const float side_limit = static_cast<float>(max_page_side_px) / std::max(wc, hc);
    const float area_limit = std::sqrt(static_cast<float>(max_raster_pixels) / (wc * hc));
    const float largest = std::max(std::min(side_limit, area_limit), FLT_MIN);
    const float requested = request.scale;
    float scale = min_num(min_num(requested, side_limit), area_limit);
    if (!(std::isfinite(scale) && scale > 0)) scale = largest;
    const bool requested_ok = std::isfinite(requested) && requested > 0;
    if (strict_scale && (!requested_ok || requested > scale)) {
      return std::unexpected(fmt::format("requested page {} raster scale {} exceeds renderer limits (maximum scale {})",
                                         n, float_text(requested), float_text(scale)));
    }
    const bool lowered = !requested_ok || requested > scale;
    plan.scale = scale;
    plan.width = page_side_px(W, scale);
    plan.height = page_side_px(H, scale);
    // Rounding both sides up can pass the pixel limit by a little; a scale the
    // limits chose is then lowered until the raster fits.
    for (int guard = 0; lowered && guard < 64 &&
                        std::uint64_t{plan.width} * plan.height > max_raster_pixels;
         ++guard) {
      const float step = 0.5f / static_cast<float>(std::max(plan.width, plan.height));
      plan.scale = std::min(std::nextafter(plan.scale, 0.0f), plan.scale * (1.0f - step));
      plan.width = page_side_px(W, plan.scale);
      plan.height = page_side_px(H, plan.scale);
    }
  }
  if (std::uint64_t{plan.width} * plan.height > max_raster_pixels) {
    return std::unexpected(
        fmt::format("page {} raster size {}x{} exceeds renderer pixel limit", n, plan.width, plan.height));
  }
  return plan;
}

}  // namespace quill::render
