#pragma once
// What a tab keeps of its pages' rasters between frames: the page and tile
// textures with their request keys, the failed pages, the times pages began
// waiting for a raster, and the requests handed to the render service.
// Plain data; the textures themselves live in the application's texture
// store under the names kept here. Interface thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <render/page_text.hpp>
#include <render/render_request.hpp>

namespace quill::ui::canvas {

struct CachedTexture {
  std::string name;  // in the texture store
  std::uint64_t key = 0;
  float scale = 0;
  std::uint32_t width = 0, height = 0;
  std::size_t bytes() const { return std::size_t(width) * height * 4; }
};

// (page, key, tile x, tile y)
using TileKey = std::tuple<std::uint64_t, std::uint64_t, std::uint32_t, std::uint32_t>;

struct RenderCache {
  std::vector<render::RenderRequest> current;  // last handed to the service
  std::vector<render::RenderRequest> needs;    // what this frame's drawing asked for
  std::map<std::uint64_t, CachedTexture> pages;
  std::map<TileKey, CachedTexture> tiles;
  std::map<std::uint64_t, std::string> failed;       // page -> error text
  std::map<std::uint64_t, double> pending_since;     // page -> input time
  std::set<std::uint64_t> wanted;                    // pages needed at full resolution
  std::set<std::uint64_t> heavy;                     // pages whose raster took long
  std::set<std::uint64_t> failed_texts;
  bool reset = false;
  bool intake_paused = false;

  std::size_t page_bytes() const;
  std::size_t tile_bytes() const;
};

}  // namespace quill::ui::canvas
