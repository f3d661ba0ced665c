#pragma once
// Planning of a visible tab's render requests: which rasters the page drawing
// asks for (whole page, capped scale for large pages, tiles nearest the
// centre first) and the new request list with the caches trimmed to their
// page counts and byte budgets. Pure apart from freeing textures.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include <render/page_geometry.hpp>
#include <render/page_text.hpp>
#include <render/render_request.hpp>

#include "ui/canvas/render_cache.hpp"
#include "ui/gfx/texture_store.hpp"

namespace quill::ui::canvas {

// round(scale x 65536), saturating; NaN and negative give 0.
std::uint64_t key_of_scale(double scale);

// Full-resolution pixels of a displayed side: max(ceil(side x scale - 0.01), 1).
std::uint32_t raster_side(float side, float scale);

// min(largest texture side, 4096).
std::uint32_t texture_limit(std::uint32_t max_side);

// Whether scale x long side passes the texture limit.
bool is_large_page(float width, float height, float scale, std::uint32_t max_side);

struct WholePageChoice {
  float scale = 1;
  std::uint64_t key = 0;
};
// The whole-page request of a page: the render scale for normal pages; for
// large pages min(max side, 2048) / long side, or a cached raster's scale
// when that is at least as fine.
WholePageChoice whole_page_choice(float width, float height, float scale, std::uint64_t default_key,
                                  std::uint32_t max_side, const CachedTexture* cached);

// Tile side for a raster of W x H pixels at `scale`.
std::uint32_t tile_side(std::uint32_t width, std::uint32_t height, float scale, std::uint32_t max_side);

struct TileSpec {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
};
// Tiles covering the pixel region [x0, x1) x [y0, y1) of a W x H raster,
// nearest the region's centre first (grid order among equals); empty tiles
// are left out.
std::vector<TileSpec> ordered_tiles(std::uint32_t width, std::uint32_t height, std::uint32_t side,
                                    std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1);

// The largest thumbnail is 240 x 320 points; at factor 1 it takes this many bytes.
inline constexpr float kThumbnailWidth = 240, kThumbnailHeight = 320;
inline constexpr double kThumbnailReferenceBytes = 307'200;

// The pixels-per-point factor of n thumbnails: min(max(ppp, 0.25), 4), at
// most 0.98 x sqrt(budget / 307,200) with the budget 24 MiB divided by the
// next power of two >= n.
float thumbnail_factor(std::size_t count, float pixels_per_point);
// A page's thumbnail request: the thumbnail bit and the scale's bit pattern
// in the key, the thumbnail flag set.
render::RenderRequest thumbnail_request(std::uint64_t page, const render::PageGeometry& geometry, float factor);

struct PlanInput {
  std::span<const render::PageGeometry> pages;
  std::uint64_t current_page = 0;
  float pixels_per_point = 1;
  // Page texts of the tab, trimmed here; the pages to keep besides the
  // wanted ones and the nearest.
  std::map<std::uint32_t, render::PageText>* texts = nullptr;
  bool search_active = false;
  std::vector<std::uint64_t> text_keep;
};

// Takes the need list, trims the page, tile and thumbnail caches (freeing
// their textures) and returns the new request list: page needs within the
// budgets, tiles, print previews, grid cells, then the wanted thumbnails and
// the texts unless a wanted page still lacks its raster.
std::vector<render::RenderRequest> plan_render_requests(RenderCache& cache, gfx::TextureStore& store,
                                                        const PlanInput& input);

}  // namespace quill::ui::canvas
