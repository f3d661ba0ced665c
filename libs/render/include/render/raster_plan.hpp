// The displayed size of a page and the size and scale of its raster, with the
// limits that keep one page from exhausting memory. Pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "render/render_request.hpp"

namespace quill::render {

// A page's boxes as the parser gives them.
struct PageBoxes {
  std::array<double, 4> media{0, 0, 612, 792};      // x0, y0, x1, y1, in either order
  std::optional<std::array<double, 4>> crop;        // absent: the media box
  float user_unit = 1.0f;
  std::uint8_t rotation = 0;                        // 0-3: 0, 90, 180, 270 degrees
};

struct DisplayedSize {
  float width = 0;
  float height = 0;
};

// The overlap of the media and crop boxes (A4 when either extent is at most
// 2^-12 pt), each side at least 1/UserUnit, times UserUnit, width and height
// swapped for a quarter turn.
DisplayedSize displayed_page_size(const PageBoxes& boxes);

// The smallest float r with r * user_unit >= 1.
float user_unit_reciprocal(float user_unit);

struct RasterPlan {
  float scale = 1.0f;
  std::uint32_t width = 0;   // pixels
  std::uint32_t height = 0;
  std::uint32_t x = 0;       // tile offset in pixels
  std::uint32_t y = 0;
};

// The raster of a request on a page of this displayed size, or the job's
// error text: an invalid page box, a refused scale (strict_scale), or a raster
// above the pixel limit. A whole-page scale above the page's limits is
// lowered to them; when rounding the sides up would still pass the pixel
// limit, it is lowered a little further so the page is drawn.
std::expected<RasterPlan, std::string> plan_raster(const RenderRequest& request, DisplayedSize size,
                                                   bool strict_scale);

}  // namespace quill::render
