#pragma once
// The document view's completion of the page drawing's wish list, once a
// frame: neighbouring pages in page-by-page layouts, the order of the needs,
// upkeep of tiles of other zoom levels, and slow pages left alone while the
// view moves. Frees textures; otherwise pure. Interface thread only.

#include <cstdint>
#include <span>

#include <render/page_geometry.hpp>

#include "ui/canvas/render_cache.hpp"
#include "ui/gfx/texture_store.hpp"

namespace quill::ui::canvas {

inline constexpr std::size_t kStaleTileCount = 64;
inline constexpr std::size_t kStaleTileBytes = 134'217'728;

struct ViewNeeds {
  std::span<const render::PageGeometry> pages;
  std::span<const std::uint64_t> on_screen;  // page order
  std::uint64_t current_page = 0;
  float scale = 1;          // device pixels per point
  std::uint64_t key = 0;    // of whole pages at this zoom
  bool continuous = true;
  bool two_up = false;
  bool moving = false;      // before the render or scroll settle time
};

void complete_view_needs(RenderCache& cache, gfx::TextureStore& store, const ViewNeeds& view);

// Whether a request goes on to the render service: a heavy page already
// shown is not drawn again at the same key, nor tiled once any image or tile
// of it exists. Other pages always are.
bool keep_render_request(const std::map<std::uint64_t, CachedTexture>& pages,
                         const std::map<TileKey, CachedTexture>& tiles, const std::set<std::uint64_t>& heavy,
                         std::uint64_t current_key, const render::RenderRequest& request);

}  // namespace quill::ui::canvas
