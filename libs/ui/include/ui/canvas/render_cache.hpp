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

// Kinds of raster in the top bits of a request key; none of the three is a
// page raster. Thumbnails keep their scale's 32-bit pattern in the low bits.
inline constexpr std::uint64_t kThumbnailBit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t kGridBit = std::uint64_t{1} << 61;
inline constexpr std::uint64_t kPrintBit = std::uint64_t{1} << 60;
inline constexpr std::uint64_t kGreyscaleBit = std::uint64_t{1} << 59;

struct RenderCache {
  std::vector<render::RenderRequest> current;  // last handed to the service
  std::vector<render::RenderRequest> needs;    // what this frame's drawing asked for
  std::map<std::uint64_t, CachedTexture> pages;
  std::map<TileKey, CachedTexture> tiles;
  std::map<std::uint64_t, CachedTexture> thumbnails;  // within 24 MiB
  std::map<std::uint64_t, CachedTexture> grid;        // page grid cells, no budget
  std::map<std::uint64_t, CachedTexture> print;       // print previews, no budget
  std::map<std::uint64_t, bool> wanted_thumbnails;    // page -> priority, from the thumbnail views
  // Cached textures to request again although they are there; the mark goes
  // when the new texture arrives.
  std::set<std::uint64_t> refresh_pages, refresh_thumbnails;
  std::set<TileKey> refresh_tiles;
  std::map<std::uint64_t, std::string> failed;       // page -> error text
  std::map<std::uint64_t, double> pending_since;     // page -> input time
  std::set<std::uint64_t> wanted;                    // pages needed at full resolution
  std::set<std::uint64_t> heavy;                     // pages whose raster took long
  std::set<std::uint64_t> failed_texts;
  bool reset = false;
  bool intake_paused = false;

  std::size_t page_bytes() const;
  std::size_t tile_bytes() const;
  std::size_t thumbnail_bytes() const;
};

}  // namespace quill::ui::canvas
