// One page job: a raster of a whole page or of a tile, or the page's text.
// A plain value, copied freely.
#pragma once

#include <cstdint>
#include <functional>
#include <variant>

namespace quill::render {

struct WholePage {
  friend bool operator==(const WholePage&, const WholePage&) = default;
};

// A rectangle of the page raster at the request's scale, in pixels.
struct Tile {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Tile&, const Tile&) = default;
};

using Region = std::variant<WholePage, Tile>;

struct RenderRequest {
  std::uint64_t page = 0;  // zero-based
  // Chosen by the caller and part of the job's identity; bit 60 turns the
  // reading colours off for this job.
  std::uint64_t tag = 0;
  Region region = WholePage{};
  float scale = 1.0f;  // pixels per point
  bool text = false;   // the page's text instead of a raster
  // When set, only links and form fields of the page's annotations are drawn.
  std::uint8_t option = 0;

  bool is_tile() const { return std::holds_alternative<Tile>(region); }

  // Same job: every field equal, the scale by its bit pattern (0.0 and -0.0
  // differ, a NaN equals the identical NaN), the tile fields only for tiles.
  friend bool operator==(const RenderRequest& a, const RenderRequest& b);
};

// The request every text caller sends for a page.
RenderRequest text_request(std::uint64_t page);

// Hashes the fields of the identity, mixed with a per-table seed.
struct RenderRequestHash {
  std::uint64_t seed = 0;
  std::size_t operator()(const RenderRequest& request) const noexcept;
};

}  // namespace quill::render
