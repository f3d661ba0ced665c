#pragma once
// The exchange between the tabs and their documents' render services, once a
// frame before the views: visible tabs hand over their planned requests and
// take finished rasters and page texts within a frame budget; hidden tabs
// give back their textures and withdraw their requests. Interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include <engine/open_document.hpp>
#include <render/render_result.hpp>

#include "ui/canvas/render_cache.hpp"
#include "ui/gfx/texture_store.hpp"
#include "ui/shell/repaint.hpp"

namespace quill::ui {
class App;
struct DocTab;
}  // namespace quill::ui

namespace quill::ui::canvas {

// "page-DocId(n)-p" and "tile-DocId(n)-p-a-b".
std::string page_texture_name(std::uint64_t document_id, std::uint64_t page);
std::string tile_texture_name(std::uint64_t document_id, std::uint64_t page, std::uint32_t a, std::uint32_t b);
// "thumb-DocId(n)-p", "grid-DocId(n)-p" and "print-DocId(n)-p".
std::string thumbnail_texture_name(std::uint64_t document_id, std::uint64_t page);
std::string grid_texture_name(std::uint64_t document_id, std::uint64_t page);
std::string print_texture_name(std::uint64_t document_id, std::uint64_t page);

// Frees every texture of the tab's caches and empties them.
void clear_texture_maps(RenderCache& cache, gfx::TextureStore& store);

// Files one finished result into the tab: page texts, failures, and rasters
// as textures within the caches' budgets. False when it was stale or dropped.
bool file_render_result(DocTab& tab, gfx::TextureStore& store, render::RenderResult result);

// Takes finished results of the tab's document within the frame budget.
void take_render_results(DocTab& tab, engine::OpenDocument& document, gfx::TextureStore& store,
                         shell::RepaintHandle* repaint);

// The per-frame entry.
void service_render(App& app);

// Converts premultiplied RGBA pixels to grey in place.
void to_greyscale(std::vector<std::uint32_t>& pixels);

}  // namespace quill::ui::canvas
