#include "ui/canvas/render_exchange.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "platform/log.hpp"
#include "ui/app.hpp"
#include "ui/canvas/render_limits.hpp"
#include "ui/canvas/render_needs.hpp"
#include "ui/canvas/render_planning.hpp"
#include "ui/gfx/display.hpp"

namespace quill::ui::canvas {

namespace {

namespace log = platform::log;
constexpr std::string_view kTarget = "brightfolio::canvas";

std::uint64_t distance(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

bool same_list(const std::vector<render::RenderRequest>& a, const std::vector<render::RenderRequest>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

void hand_over(engine::OpenDocument& document, std::vector<render::RenderRequest> list) {
  if (document.render_service) document.render_service->request(std::move(list));
}

// True when it withdrew the tab's requests from the service.
bool release_tab(DocTab& tab, engine::OpenDocument& document, gfx::TextureStore& store) {
  RenderCache& cache = tab.render;
  cache.reset = false;
  cache.wanted.clear();
  cache.needs.clear();
  clear_texture_maps(cache, store);
  if (cache.current.empty()) return false;
  cache.current.clear();
  hand_over(document, {});
  return true;
}

}  // namespace

std::string page_texture_name(std::uint64_t document_id, std::uint64_t page) {
  return fmt::format("page-DocId({})-{}", document_id, page);
}

std::string tile_texture_name(std::uint64_t document_id, std::uint64_t page, std::uint32_t a, std::uint32_t b) {
  return fmt::format("tile-DocId({})-{}-{}-{}", document_id, page, a, b);
}

std::string thumbnail_texture_name(std::uint64_t document_id, std::uint64_t page) {
  return fmt::format("thumb-DocId({})-{}", document_id, page);
}
std::string grid_texture_name(std::uint64_t document_id, std::uint64_t page) {
  return fmt::format("grid-DocId({})-{}", document_id, page);
}
std::string print_texture_name(std::uint64_t document_id, std::uint64_t page) {
  return fmt::format("print-DocId({})-{}", document_id, page);
}

void clear_texture_maps(RenderCache& cache, gfx::TextureStore& store) {
  for (auto* map : {&cache.thumbnails, &cache.grid, &cache.print}) {
    for (const auto& [page, texture] : *map) store.free(texture.name);
    map->clear();
  }
  cache.wanted_thumbnails.clear();
  cache.refresh_pages.clear();
  cache.refresh_thumbnails.clear();
  cache.refresh_tiles.clear();
  for (const auto& [page, texture] : cache.pages) store.free(texture.name);
  for (const auto& [key, texture] : cache.tiles) store.free(texture.name);
  cache.pages.clear();
  cache.tiles.clear();
}

void to_greyscale(std::vector<std::uint32_t>& pixels) {
  for (std::uint32_t& px : pixels) {
    auto* c = reinterpret_cast<std::uint8_t*>(&px);
    const std::uint8_t alpha = c[3];
    double r = c[0], g = c[1], b = c[2];
    const bool partial = alpha >= 1 && alpha <= 254;
    if (partial) {
      const double f = alpha / 255.0;
      r /= f;
      g /= f;
      b /= f;
    }
    double luma = 0.299 * r + 0.587 * g + 0.114 * b;
    if (partial) luma *= alpha / 255.0;
    const auto v = std::uint8_t(std::clamp(std::round(luma), 0.0, 255.0));
    c[0] = c[1] = c[2] = v;
  }
}

bool file_render_result(DocTab& tab, gfx::TextureStore& store, render::RenderResult result) {
  RenderCache& cache = tab.render;
  const auto match = std::find(cache.current.begin(), cache.current.end(), result.request);
  if (match == cache.current.end()) return false;
  const std::uint64_t page = result.request.page;

  if (result.request.text) {
    if (result.page_text) {
      tab.page_text[std::uint32_t(page)] = *result.page_text;
      cache.failed_texts.erase(page);
      if (tab.find.open && !tab.find.query.empty()) tab.run_find();
    } else {
      log::warn(kTarget, "page {} text: {}", page + 1, result.error.value_or(""));
      cache.failed_texts.insert(page);
    }
    return true;
  }
  if (result.error) {
    log::warn(kTarget, "page {}: {}", page + 1, *result.error);
    cache.failed[page] = *result.error;
    return true;
  }
  const std::uint32_t w = result.width, h = result.height;
  if (w == 0 || h == 0 || w > store.max_side() || h > store.max_side() ||
      std::uint64_t(w) * h != result.pixels.size())
    return false;
  if (result.elapsed_ms >= kHeavyPageMillis) cache.heavy.insert(page);
  const std::size_t bytes = std::size_t(w) * h * 4;
  const bool wanted = cache.wanted.contains(page);
  const std::uint8_t* bytes_in = reinterpret_cast<const std::uint8_t*>(result.pixels.data());

  if (const auto* tile = std::get_if<render::Tile>(&result.request.region)) {
    const TileKey key{page, result.request.tag, tile->x, tile->y};
    if (const auto old = cache.tiles.find(key); old != cache.tiles.end()) {
      store.free(old->second.name);
      cache.tiles.erase(old);
    }
    if (cache.tile_bytes() > kTileCacheBytes - std::min(bytes, kTileCacheBytes) && !wanted) return false;
    const std::string name = tile_texture_name(tab.document_id, page, tile->x, tile->y);
    // The name holds no key: a tile of another resolution at the same place
    // gives its texture up.
    std::erase_if(cache.tiles, [&](const auto& entry) { return entry.second.name == name; });
    if (!store.upload(name, int(w), int(h), bytes_in)) return false;
    cache.tiles[key] = {name, result.request.tag, result.request.scale, w, h};
    cache.refresh_tiles.erase(key);
    return true;
  }

  // Grid cells and print previews: one texture a page, no budget.
  const std::uint64_t tag = result.request.tag;
  if (!(tag & kThumbnailBit) && (tag & (kGridBit | kPrintBit))) {
    const bool grid = (tag & kGridBit) != 0;
    auto& map = grid ? cache.grid : cache.print;
    const std::string name =
        grid ? grid_texture_name(tab.document_id, page) : print_texture_name(tab.document_id, page);
    if (!grid && (tag & kGreyscaleBit)) to_greyscale(result.pixels);
    bytes_in = reinterpret_cast<const std::uint8_t*>(result.pixels.data());
    if (const auto old = map.find(page); old != map.end()) {
      store.free(old->second.name);
      map.erase(old);
    }
    if (!store.upload(name, int(w), int(h), bytes_in)) return false;
    map[page] = {name, tag, result.request.scale, w, h};
    return true;
  }

  if (tag & kThumbnailBit) {
    if (const auto old = cache.thumbnails.find(page); old != cache.thumbnails.end()) {
      store.free(old->second.name);
      cache.thumbnails.erase(old);
    }
    // The thumbnail farthest from the current page makes room, even one on screen.
    std::size_t total = cache.thumbnail_bytes();
    while (total + bytes > kThumbnailCacheBytes && !cache.thumbnails.empty()) {
      auto victim = cache.thumbnails.begin();
      for (auto it = cache.thumbnails.begin(); it != cache.thumbnails.end(); ++it)
        if (distance(it->first, tab.current_page) >= distance(victim->first, tab.current_page)) victim = it;
      total -= victim->second.bytes();
      store.free(victim->second.name);
      cache.thumbnails.erase(victim);
    }
    if (total + bytes > kThumbnailCacheBytes) return false;
    const std::string name = thumbnail_texture_name(tab.document_id, page);
    if (!store.upload(name, int(w), int(h), bytes_in)) return false;
    cache.thumbnails[page] = {name, tag, result.request.scale, w, h};
    cache.refresh_thumbnails.erase(page);
    return true;
  }

  if (const auto old = cache.pages.find(page); old != cache.pages.end()) {
    store.free(old->second.name);
    cache.pages.erase(old);
  }
  // Room is made by dropping the cached page farthest from the current one;
  // wanted pages stay, and a wanted newcomer is kept over budget.
  std::size_t total = cache.page_bytes();
  while (total + bytes > kPageCacheBytes) {
    auto victim = cache.pages.end();
    for (auto it = cache.pages.begin(); it != cache.pages.end(); ++it) {
      if (cache.wanted.contains(it->first)) continue;
      if (victim == cache.pages.end() ||
          distance(it->first, tab.current_page) >= distance(victim->first, tab.current_page))
        victim = it;
    }
    if (victim == cache.pages.end()) break;
    total -= victim->second.bytes();
    store.free(victim->second.name);
    cache.pages.erase(victim);
  }
  if (total + bytes > kPageCacheBytes && !wanted) return false;
  const std::string name = page_texture_name(tab.document_id, page);
  if (!store.upload(name, int(w), int(h), bytes_in)) return false;
  cache.pages[page] = {name, result.request.tag, result.request.scale, w, h};
  cache.pending_since.erase(page);
  cache.refresh_pages.erase(page);
  return true;
}

void take_render_results(DocTab& tab, engine::OpenDocument& document, gfx::TextureStore& store,
                         shell::RepaintHandle* repaint) {
  if (!document.render_service) return;
  render::RenderService& service = *document.render_service;
  const std::size_t limit = service.runs_inline() ? kResultsPerFrameInline : kResultsPerFrame;
  const auto start = std::chrono::steady_clock::now();
  std::size_t uploaded = 0;
  for (std::size_t taken = 0; taken < limit; ++taken) {
    if (uploaded >= kUploadBytesPerFrame) break;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= kIntakeSeconds) break;
    std::optional<render::RenderResult> result = service.poll();
    if (!result) break;
    const std::size_t bytes = result->pixels.size() * 4;
    if (!file_render_result(tab, store, std::move(*result))) continue;
    uploaded += bytes;
    if (repaint) repaint->request_repaint();
  }
}

void service_render(App& app) {
  gfx::TextureStore& store = app.view_host.textures;
  shell::RepaintHandle* repaint = app.repaint_handle.get();
  const std::optional<std::size_t> visible =
      app.active_tab && *app.active_tab < app.tabs.size() ? app.active_tab : std::nullopt;
  std::set<std::uint64_t> withdrawn;
  for (std::size_t i = 0; i < app.tabs.size(); ++i) {
    if (visible && i == *visible) continue;
    if (engine::OpenDocument* document = app.session.find(app.tabs[i].document_id))
      if (release_tab(app.tabs[i], *document, store)) withdrawn.insert(app.tabs[i].document_id);
  }
  if (!visible) return;
  // Ctrl + C copies the selected text when no text field has the keys.
  const ImGuiIO& io = ImGui::GetIO();
  if (io.KeyCtrl && !io.WantTextInput && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_C), false) &&
      app.tabs[*visible].text_selection)
    app.copy_selected_text(*visible);
  DocTab& tab = app.tabs[*visible];
  engine::OpenDocument* document = app.session.find(tab.document_id);
  if (!document) return;
  RenderCache& cache = tab.render;
  // Another tab of the same document emptied the service's list: hand ours over again.
  if (withdrawn.contains(tab.document_id)) cache.current.clear();
  if (cache.reset) {
    cache.reset = false;
    cache.wanted.clear();
    cache.needs.clear();
    cache.current.clear();
    hand_over(*document, {});
    if (repaint) repaint->request_repaint();
    return;
  }
  // The view completes what its pages asked for in the last frame.
  if (tab.view.last_device_scale > 0) {
    const std::vector<std::uint64_t> on_screen(cache.wanted.begin(), cache.wanted.end());
    const double now = ImGui::GetTime();
    complete_view_needs(cache, store,
                        {document->inspection.pages, on_screen, tab.current_page, tab.view.last_device_scale,
                         tab.view.render_scale_key, tab.continuous, tab.two_page,
                         now < tab.view.render_settle_time || now < tab.view.scroll_settle_time});
  }
  PlanInput input;
  input.pages = document->inspection.pages;
  input.current_page = tab.current_page;
  input.pixels_per_point = gfx::pixels_per_point();
  input.texts = &tab.page_text;
  input.search_active = tab.find.open && !tab.find.query.empty();
  if (tab.text_selection) input.text_keep.push_back(tab.text_selection->page);
  for (const FindHit& hit : tab.find.hits) input.text_keep.push_back(hit.page);
  std::vector<render::RenderRequest> list = plan_render_requests(cache, store, input);
  if (!same_list(list, cache.current)) {
    hand_over(*document, list);
    cache.current = std::move(list);
  }
  if (!cache.intake_paused) take_render_results(tab, *document, store, repaint);
  // This frame's drawing says again which pages it wants.
  cache.wanted.clear();
  if (!cache.current.empty() && repaint) repaint->request_repaint_after(kOutstandingRepaintSeconds);
}

}  // namespace quill::ui::canvas
