#include "ui/canvas/page_raster.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/canvas/render_limits.hpp"
#include "ui/canvas/render_planning.hpp"
#include "ui/i18n/text.hpp"
#include "ui/view/page_coords.hpp"

namespace quill::ui::canvas {

namespace {

using view::Rect;

void centred_text(ImDrawList& painter, const std::string& text, float size, ImU32 colour, float cx, float top,
                  float wrap) {
  ImFont* font = ImGui::GetFont();
  // Lines are centred one by one, as the message is laid out centred.
  std::size_t start = 0;
  float y = top;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const char* b = text.data() + start;
    const char* e = text.data() + end;
    do {
      const char* cut = wrap > 0 ? font->CalcWordWrapPositionA(size / font->FontSize, b, e, wrap) : e;
      if (cut == b) cut = e;
      const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, b, cut);
      painter.AddText(font, size, ImVec2(cx - extent.x / 2, y), colour, b, cut);
      y += size * 1.25f;
      b = cut;
      while (b < e && *b == ' ') ++b;
    } while (b < e);
    start = end + 1;
  }
}

void paint_error(ImDrawList& painter, const Rect& r, const std::string& error) {
  painter.AddRectFilled(ImVec2(r.min_x, r.min_y), ImVec2(r.max_x, r.max_y), IM_COL32(251, 244, 244, 255));
  const float cx = (r.min_x + r.max_x) / 2, cy = (r.min_y + r.max_y) / 2;
  // The warning sign: a triangle 26 points above the centre.
  const ImVec2 c(cx, cy - 26);
  painter.AddTriangleFilled(ImVec2(c.x, c.y - 11), ImVec2(c.x + 12, c.y + 10), ImVec2(c.x - 12, c.y + 10),
                            IM_COL32(200, 58, 58, 255));
  painter.AddText(ImGui::GetFont(), 13, ImVec2(c.x - 2, c.y - 4), IM_COL32_WHITE, "!");
  const std::string message = i18n::fill_placeholders(i18n::tr(kPageFailedText), {{"e", error}});
  centred_text(painter, message, 12.5f, IM_COL32(106, 42, 42, 255), cx, cy, std::max(r.width() - 40, 80.0f));
}

float tile_scale(std::uint64_t key) { return float(double(key) / 65536.0); }

}  // namespace

const char* placeholder_text(double waited) { return waited > kSlowPlaceholderSeconds ? kSlowPageText : kRenderingText; }

void draw_page_raster(ImDrawList& painter, const view::PlacedPage& placed, const Rect& clip,
                      const render::PageGeometry& page, const RasterFrame& frame) {
  RenderCache& cache = *frame.cache;
  const gfx::TextureStore& store = *frame.store;
  const Rect& r = placed.screen;
  const std::uint64_t p = placed.page;

  if (const auto failed = cache.failed.find(p); failed != cache.failed.end()) {
    paint_error(painter, r, failed->second);
    return;
  }

  const float width = std::max(page.view_width, 1.0f), height = std::max(page.view_height, 1.0f);
  const std::uint32_t max_side = store.max_side();
  const bool large = is_large_page(width, height, frame.scale, max_side);
  const auto cached = cache.pages.find(p);
  const CachedTexture* cached_texture = cached == cache.pages.end() ? nullptr : &cached->second;
  const WholePageChoice whole = whole_page_choice(width, height, frame.scale, frame.default_key, max_side, cached_texture);
  render::RenderRequest request;
  request.page = p;
  request.tag = whole.key;
  request.scale = whole.scale;
  cache.needs.push_back(request);

  const gfx::Texture* texture = cached_texture ? store.find(cached_texture->name) : nullptr;
  if (texture) {
    cache.pending_since.erase(p);
    if (large || cached_texture->key != frame.default_key) {
      view::paint_page_region(placed, painter, texture->id, {0, 0, 1, 1});
    } else {
      // Pixel for pixel from the snapped corner.
      view::PlacedPage native = placed;
      float w = float(texture->width) / frame.pixels_per_point, h = float(texture->height) / frame.pixels_per_point;
      if (view::quarter_turn(placed.view_rotation) % 180 != 0) std::swap(w, h);
      native.screen = {r.min_x, r.min_y, r.min_x + w, r.min_y + h};
      view::paint_page_region(native, painter, texture->id, {0, 0, 1, 1});
      return;
    }
  } else {
    const double since = cache.pending_since.try_emplace(p, frame.time).first->second;
    const std::string text = i18n::tr(placeholder_text(frame.time - since));
    centred_text(painter, text, 12, frame.placeholder_colour, (r.min_x + r.max_x) / 2,
                 (r.min_y + r.max_y) / 2 - 6, 0);
  }

  if (!large || !r.intersects(clip)) return;
  const std::uint32_t W = raster_side(width, frame.scale), H = raster_side(height, frame.scale);
  const std::uint32_t T = tile_side(W, H, frame.scale, max_side);

  // Tiles of other resolutions, the closest resolution painted last.
  struct Other {
    double order;
    const CachedTexture* tile;
    std::uint32_t x, y;
    std::uint64_t key;
  };
  std::vector<Other> others;
  for (auto it = cache.tiles.lower_bound({p, 0, 0, 0}); it != cache.tiles.end() && std::get<0>(it->first) == p; ++it) {
    const std::uint64_t key = std::get<1>(it->first);
    if (key == frame.default_key) continue;
    others.push_back({std::abs(std::log(double(tile_scale(key)) / frame.scale)), &it->second, std::get<2>(it->first),
                      std::get<3>(it->first), key});
  }
  std::stable_sort(others.begin(), others.end(), [](const Other& a, const Other& b) { return a.order > b.order; });
  for (const Other& o : others) {
    const gfx::Texture* t = store.find(o.tile->name);
    if (!t) continue;
    const float s = tile_scale(o.key);
    const float ws = float(raster_side(width, s)), hs = float(raster_side(height, s));
    view::paint_page_region(placed, painter, t->id,
                            {o.x / ws, o.y / hs, (o.x + float(t->width)) / ws, (o.y + float(t->height)) / hs});
  }

  // The visible part of the page in the raster's own unit square.
  const Rect seen{std::max(r.min_x, clip.min_x), std::max(r.min_y, clip.min_y), std::min(r.max_x, clip.max_x),
                  std::min(r.max_y, clip.max_y)};
  const float rw = std::max(r.width(), 1e-3f), rh = std::max(r.height(), 1e-3f);
  const view::Point a = view::unturn_unit({(seen.min_x - r.min_x) / rw, (seen.min_y - r.min_y) / rh}, placed.view_rotation);
  const view::Point b = view::unturn_unit({(seen.max_x - r.min_x) / rw, (seen.max_y - r.min_y) / rh}, placed.view_rotation);
  const float u0 = std::clamp(std::min(a.x, b.x), 0.0f, 1.0f), u1 = std::clamp(std::max(a.x, b.x), 0.0f, 1.0f);
  const float v0 = std::clamp(std::min(a.y, b.y), 0.0f, 1.0f), v1 = std::clamp(std::max(a.y, b.y), 0.0f, 1.0f);
  const auto x0 = std::uint32_t(std::floor(double(W) * u0)), y0 = std::uint32_t(std::floor(double(H) * v0));
  const auto x1 = std::min<std::uint32_t>(std::uint32_t(std::ceil(double(W) * u1)), W);
  const auto y1 = std::min<std::uint32_t>(std::uint32_t(std::ceil(double(H) * v1)), H);
  for (const TileSpec& tile : ordered_tiles(W, H, T, x0, y0, x1, y1)) {
    render::RenderRequest t;
    t.page = p;
    t.tag = frame.default_key;
    t.scale = frame.scale;
    t.region = render::Tile{tile.x, tile.y, tile.width, tile.height};
    cache.needs.push_back(t);
    const auto found = cache.tiles.find({p, frame.default_key, tile.x, tile.y});
    if (found == cache.tiles.end()) continue;
    if (const gfx::Texture* tt = store.find(found->second.name))
      view::paint_page_region(placed, painter, tt->id,
                              {float(tile.x) / W, float(tile.y) / H, float(tile.x + tile.width) / W,
                               float(tile.y + tile.height) / H});
  }
}

}  // namespace quill::ui::canvas
