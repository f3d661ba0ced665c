#include "ui/canvas/render_planning.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <set>

#include "ui/canvas/render_limits.hpp"

namespace quill::ui::canvas {

namespace {

std::size_t saturating_add(std::size_t a, std::size_t b) {
  return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b;
}

std::size_t estimated_bytes(const render::PageGeometry& page, float scale) {
  const std::uint64_t w = raster_side(std::max(page.view_width, 1.0f), scale);
  const std::uint64_t h = raster_side(std::max(page.view_height, 1.0f), scale);
  if (w > std::numeric_limits<std::size_t>::max() / 4 / h) return std::numeric_limits<std::size_t>::max();
  return std::size_t(w * h * 4);
}

std::uint64_t distance(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

}  // namespace

std::size_t RenderCache::thumbnail_bytes() const {
  std::size_t total = 0;
  for (const auto& [page, texture] : thumbnails) total += texture.bytes();
  return total;
}

std::size_t RenderCache::page_bytes() const {
  std::size_t total = 0;
  for (const auto& [page, texture] : pages) total += texture.bytes();
  return total;
}

std::size_t RenderCache::tile_bytes() const {
  std::size_t total = 0;
  for (const auto& [key, texture] : tiles) total += texture.bytes();
  return total;
}

std::uint64_t key_of_scale(double scale) {
  if (!(scale > 0)) return 0;
  const double v = std::round(scale * 65536.0);
  if (v >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

std::uint32_t raster_side(float side, float scale) {
  const double v = std::ceil(double(side) * double(scale) - 0.01);
  if (!(v >= 1)) return 1;
  if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

std::uint32_t texture_limit(std::uint32_t max_side) { return std::min(max_side, kTextureLimit); }

bool is_large_page(float width, float height, float scale, std::uint32_t max_side) {
  const float long_side = std::max(std::max(width, 1.0f), std::max(height, 1.0f));
  return double(scale) * long_side > double(texture_limit(max_side));
}

WholePageChoice whole_page_choice(float width, float height, float scale, std::uint64_t default_key,
                                  std::uint32_t max_side, const CachedTexture* cached) {
  if (!is_large_page(width, height, scale, max_side)) return {scale, default_key};
  const float long_side = std::max(std::max(width, 1.0f), std::max(height, 1.0f));
  const float capped = float(std::min(max_side, kCappedWholePageSide)) / long_side;
  if (cached && cached->key != kPendingKey && double(cached->key) / 65536.0 >= capped)
    return {float(double(cached->key) / 65536.0), cached->key};
  return {capped, key_of_scale(capped)};
}

std::uint32_t tile_side(std::uint32_t width, std::uint32_t height, float scale, std::uint32_t max_side) {
  std::uint32_t t = 1024;
  if (std::isnormal(scale) && scale > 0) {
    const std::uint64_t quarter = (std::uint64_t(std::max(width, height)) + 3) / 4;
    const std::uint64_t by_size = std::min<std::uint64_t>(quarter, 4096);
    const double by_scale = std::clamp(double(scale) / 6.0 * 1024.0, 1024.0, 4096.0);
    t = static_cast<std::uint32_t>(std::max<double>(double(by_size), by_scale));
  }
  t = std::min(t, max_side);
  return t < 65 ? 64 : t;
}

std::vector<TileSpec> ordered_tiles(std::uint32_t width, std::uint32_t height, std::uint32_t side,
                                    std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
  std::vector<TileSpec> tiles;
  if (side == 0) return tiles;
  const std::uint32_t c0 = x0 / side, c1 = x1 > 0 ? (x1 - 1) / side : 0;
  const std::uint32_t r0 = y0 / side, r1 = y1 > 0 ? (y1 - 1) / side : 0;
  const double cx = (double(x0) + x1) / 2, cy = (double(y0) + y1) / 2;
  struct Entry {
    double d;
    TileSpec tile;
  };
  std::vector<Entry> entries;
  for (std::uint32_t row = r0; row <= r1; ++row)
    for (std::uint32_t col = c0; col <= c1; ++col) {
      const std::uint64_t x = std::uint64_t(col) * side, y = std::uint64_t(row) * side;
      const double d = std::abs(side / 2.0 + double(x) - cx) + std::abs(side / 2.0 + double(y) - cy);
      TileSpec t{std::uint32_t(x), std::uint32_t(y), x < width ? std::uint32_t(std::min<std::uint64_t>(side, width - x)) : 0,
                 y < height ? std::uint32_t(std::min<std::uint64_t>(side, height - y)) : 0};
      entries.push_back({d, t});
    }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.d < b.d; });
  for (const Entry& e : entries)
    if (e.tile.width > 0 && e.tile.height > 0) tiles.push_back(e.tile);
  return tiles;
}

float thumbnail_factor(std::size_t count, float pixels_per_point) {
  std::size_t power = 1;
  while (power < count && power < (std::size_t{1} << 62)) power <<= 1;
  const double budget = double(kThumbnailCacheBytes) / double(power);
  const float ppp = std::isfinite(pixels_per_point) ? pixels_per_point : 1.0f;
  const double m = std::min(std::max(double(ppp), 0.25), 4.0);
  return float(std::min(m, std::sqrt(budget / kThumbnailReferenceBytes) * 0.98));
}

render::RenderRequest thumbnail_request(std::uint64_t page, const render::PageGeometry& geometry, float factor) {
  const float w = std::max(geometry.view_width, 1.0f), h = std::max(geometry.view_height, 1.0f);
  const float scale = std::min(kThumbnailWidth / w, kThumbnailHeight / h) * factor;
  render::RenderRequest r;
  r.page = page;
  r.tag = kThumbnailBit | std::bit_cast<std::uint32_t>(scale);
  r.scale = scale;
  return r;
}

static void plan_thumbnails(RenderCache& cache, gfx::TextureStore& store, const PlanInput& input,
                     std::vector<render::RenderRequest>& out) {
  std::vector<std::pair<std::uint64_t, bool>> wanted;
  for (const auto& [page, priority] : cache.wanted_thumbnails)
    if (page < input.pages.size()) wanted.push_back({page, priority});
  std::stable_sort(wanted.begin(), wanted.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second : a.first < b.first;
  });
  const float factor = thumbnail_factor(wanted.size(), input.pixels_per_point);
  std::set<std::uint64_t> kept;
  std::size_t total = 0;
  for (const auto& [page, priority] : wanted) {
    const render::RenderRequest r = thumbnail_request(page, input.pages[page], factor);
    const std::size_t bytes = estimated_bytes(input.pages[page], r.scale);
    if (saturating_add(total, bytes) > kThumbnailCacheBytes || cache.failed.contains(page)) continue;
    total += bytes;
    kept.insert(page);
    const auto cached = cache.thumbnails.find(page);
    if (cached == cache.thumbnails.end() || cached->second.key != r.tag || cache.refresh_thumbnails.contains(page))
      out.push_back(r);
  }
  for (auto it = cache.thumbnails.begin(); it != cache.thumbnails.end();) {
    if (kept.contains(it->first)) {
      ++it;
      continue;
    }
    store.free(it->second.name);
    it = cache.thumbnails.erase(it);
  }
  std::erase_if(cache.refresh_thumbnails, [&](std::uint64_t page) { return !kept.contains(page); });
}

std::vector<render::RenderRequest> plan_render_requests(RenderCache& cache, gfx::TextureStore& store,
                                                        const PlanInput& input) {
  std::vector<render::RenderRequest> needs = std::exchange(cache.needs, {});
  std::vector<render::RenderRequest> out, texts, grid;
  const std::uint64_t n = input.pages.size();
  std::size_t page_total = 0, tile_total = 0;
  std::vector<std::uint64_t> keep;  // K, in order of joining
  std::set<TileKey> tiles_taken;
  std::set<std::uint64_t> tile_keys;

  for (const render::RenderRequest& need : needs) {
    if (need.text) {
      texts.push_back(need);
      continue;
    }
    if (need.page >= n) continue;
    if (need.tag & kGridBit) {
      grid.push_back(need);
      continue;
    }
    if ((need.tag & kPrintBit) && !(need.tag & kThumbnailBit)) {
      if (!cache.failed.contains(need.page)) out.push_back(need);
      continue;
    }
    const bool wanted = cache.wanted.contains(need.page);
    if (const auto* tile = std::get_if<render::Tile>(&need.region)) {
      tile_keys.insert(need.tag);
      const std::size_t bytes = std::size_t(tile->width) * tile->height * 4;
      const std::size_t total = saturating_add(tile_total, bytes);
      if (!wanted && total > kTileCacheBytes) continue;
      const TileKey key{need.page, need.tag, tile->x, tile->y};
      if (!tiles_taken.insert(key).second) continue;
      tile_total = total;
      if (!cache.tiles.contains(key) || cache.refresh_tiles.contains(key)) out.push_back(need);
      continue;
    }
    const std::size_t bytes = estimated_bytes(input.pages[need.page], need.scale);
    const std::size_t total = saturating_add(page_total, bytes);
    if (!wanted && (total > kPageCacheBytes || keep.size() > kMaxKeptPages - 1)) continue;
    if (std::find(keep.begin(), keep.end(), need.page) != keep.end()) continue;
    keep.push_back(need.page);
    page_total = total;
    const auto cached = cache.pages.find(need.page);
    if (cached == cache.pages.end() || cached->second.key != need.tag) out.push_back(need);
  }

  // Cached pages nearest the current page fill what the budget leaves.
  std::vector<std::uint64_t> others;
  for (const auto& [page, texture] : cache.pages)
    if (std::find(keep.begin(), keep.end(), page) == keep.end()) others.push_back(page);
  std::stable_sort(others.begin(), others.end(), [&](std::uint64_t a, std::uint64_t b) {
    return distance(a, input.current_page) < distance(b, input.current_page);
  });
  for (const std::uint64_t page : others) {
    const std::size_t bytes = cache.pages[page].bytes();
    if (keep.size() <= kMaxKeptPages - 1 && saturating_add(page_total, bytes) <= kPageCacheBytes) {
      keep.push_back(page);
      page_total += bytes;
    }
  }
  for (auto it = cache.pages.begin(); it != cache.pages.end();) {
    if (std::find(keep.begin(), keep.end(), it->first) == keep.end()) {
      store.free(it->second.name);
      it = cache.pages.erase(it);
    } else {
      ++it;
    }
  }

  // Tiles of this frame's keys that were not needed go; others wait.
  for (auto it = cache.tiles.begin(); it != cache.tiles.end();) {
    const auto& [page, key, x, y] = it->first;
    if (!tiles_taken.contains(it->first) && tile_keys.contains(key) && !cache.wanted.contains(page)) {
      store.free(it->second.name);
      it = cache.tiles.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(cache.refresh_tiles, [&](const TileKey& k) { return !cache.tiles.contains(k); });

  for (const render::RenderRequest& g : grid) out.push_back(g);

  // A wanted page still without its raster holds back the thumbnails and texts.
  for (const render::RenderRequest& r : out)
    if (!r.text && !r.is_tile() && !(r.tag & (kThumbnailBit | kGridBit | kPrintBit)) && cache.wanted.contains(r.page) &&
        !cache.failed.contains(r.page))
      return out;

  plan_thumbnails(cache, store, input, out);

  if (input.texts && input.texts->size() >= kKeptPageTexts + 1 && !input.search_active) {
    std::set<std::uint64_t> kept(cache.wanted.begin(), cache.wanted.end());
    kept.insert(input.text_keep.begin(), input.text_keep.end());
    std::vector<std::uint64_t> rest;
    for (const auto& [page, text] : *input.texts)
      if (!kept.contains(page)) rest.push_back(page);
    std::stable_sort(rest.begin(), rest.end(), [&](std::uint64_t a, std::uint64_t b) {
      return distance(a, input.current_page) < distance(b, input.current_page);
    });
    for (std::size_t i = 0; i < rest.size() && i < kKeptPageTexts; ++i) kept.insert(rest[i]);
    std::erase_if(*input.texts, [&](const auto& entry) { return !kept.contains(entry.first); });
  }
  for (const render::RenderRequest& t : texts) out.push_back(t);
  return out;
}

}  // namespace quill::ui::canvas
