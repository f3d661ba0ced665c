#include "ui/canvas/render_needs.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "ui/canvas/render_limits.hpp"
#include "ui/canvas/render_planning.hpp"

namespace quill::ui::canvas {

namespace {

std::uint64_t distance(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

bool contains(std::span<const std::uint64_t> pages, std::uint64_t page) {
  return std::find(pages.begin(), pages.end(), page) != pages.end();
}

}  // namespace

void complete_view_needs(RenderCache& cache, gfx::TextureStore& store, const ViewNeeds& view) {
  std::vector<render::RenderRequest>& needs = cache.needs;
  const std::uint64_t n = view.pages.size();
  const std::uint32_t max_side = store.max_side();

  // Neighbours of a page-by-page layout.
  if (!view.continuous && !view.on_screen.empty()) {
    const std::uint64_t first = *std::min_element(view.on_screen.begin(), view.on_screen.end());
    const std::uint64_t last = *std::max_element(view.on_screen.begin(), view.on_screen.end());
    const std::uint64_t m = view.two_up ? 2 : 1;
    std::vector<std::uint64_t> candidates;
    for (std::uint64_t i = 1; i <= m; ++i)
      if (last <= std::numeric_limits<std::uint64_t>::max() - i) candidates.push_back(last + i);
    for (std::uint64_t i = m; i >= 1; --i)
      if (first >= i) candidates.push_back(first - i);
    for (const std::uint64_t page : candidates) {
      if (page >= n || cache.failed.contains(page)) continue;
      const render::PageGeometry& g = view.pages[page];
      const float long_side = std::max({g.view_width, g.view_height, 1.0f});
      render::RenderRequest need;
      need.page = page;
      need.scale = view.scale;
      need.tag = view.key;
      if (double(long_side) * view.scale > double(texture_limit(max_side))) {
        need.scale = float(std::min(max_side, kCappedWholePageSide)) / long_side;
        need.tag = key_of_scale(need.scale);
      }
      needs.push_back(need);
    }
  }

  // On-screen pages first, then by distance from the current page, whole
  // pages before tiles; texts stay at the end.
  std::stable_sort(needs.begin(), needs.end(), [&](const render::RenderRequest& a, const render::RenderRequest& b) {
    if (a.text != b.text) return !a.text;
    const bool sa = contains(view.on_screen, a.page), sb = contains(view.on_screen, b.page);
    if (sa != sb) return sa;
    const std::uint64_t da = distance(a.page, view.current_page), db = distance(b.page, view.current_page);
    if (da != db) return da < db;
    return a.is_tile() < b.is_tile();
  });

  // Tiles of other zoom levels near the current page go unless still used.
  std::set<std::uint64_t> tile_pages;
  for (const render::RenderRequest& r : needs)
    if (r.is_tile()) tile_pages.insert(r.page);
  for (auto it = cache.tiles.begin(); it != cache.tiles.end();) {
    const auto& [page, key, x, y] = it->first;
    if (key != view.key && distance(page, view.current_page) <= 2 && !tile_pages.contains(page) &&
        !contains(view.on_screen, page)) {
      store.free(it->second.name);
      it = cache.tiles.erase(it);
    } else {
      ++it;
    }
  }
  // The rest of the other zoom levels: the 64 closest in scale within 128 MiB.
  std::vector<std::pair<double, TileKey>> stale;
  for (const auto& [k, texture] : cache.tiles)
    if (std::get<1>(k) != view.key)
      stale.push_back({std::abs(std::log((double(std::get<1>(k)) / 65536.0) / view.scale)), k});
  std::stable_sort(stale.begin(), stale.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::size_t kept = 0, bytes = 0;
  for (const auto& [order, k] : stale) {
    CachedTexture& texture = cache.tiles.at(k);
    if (kept < kStaleTileCount && bytes + texture.bytes() <= kStaleTileBytes) {
      ++kept;
      bytes += texture.bytes();
      continue;
    }
    store.free(texture.name);
    cache.tiles.erase(k);
  }

  // Slow pages that show something are not drawn again while the view moves.
  if (view.moving) {
    std::erase_if(needs, [&](const render::RenderRequest& r) {
      return !r.text && !keep_render_request(cache.pages, cache.tiles, cache.heavy, view.key, r);
    });
  }
}

bool keep_render_request(const std::map<std::uint64_t, CachedTexture>& pages,
                         const std::map<TileKey, CachedTexture>& tiles, const std::set<std::uint64_t>& heavy,
                         std::uint64_t current_key, const render::RenderRequest& request) {
  if (heavy.empty() || !heavy.contains(request.page)) return true;
  const bool has_page = pages.contains(request.page);
  if (!request.is_tile()) return !(request.tag == current_key && has_page);
  if (has_page) return false;
  const auto t = tiles.lower_bound({request.page, 0, 0, 0});
  return !(t != tiles.end() && std::get<0>(t->first) == request.page);
}

}  // namespace quill::ui::canvas
