#pragma once
// A page's raster on screen: the render error, the whole-page raster at its
// exact resolution (or another one stretched), the "Rendering…" placeholder,
// and tiles of large pages nearest the view's centre first. Records what the
// page needs in the tab's need list. Interface thread only.

#include <cstdint>

#include <imgui.h>

#include <render/page_geometry.hpp>

#include "ui/canvas/render_cache.hpp"
#include "ui/gfx/texture_store.hpp"
#include "ui/view/geometry.hpp"
#include "ui/view/view_state.hpp"

namespace quill::ui::canvas {

inline constexpr const char* kRenderingText = "Rendering…";
inline constexpr const char* kSlowPageText = "Still rendering — this page is unusually complex…";
inline constexpr const char* kPageFailedText = "This page couldn't be displayed.\n{e}";

struct RasterFrame {
  RenderCache* cache = nullptr;
  const gfx::TextureStore* store = nullptr;
  float scale = 1;                 // pixels per point of the view
  std::uint64_t default_key = 0;
  float pixels_per_point = 1;
  double time = 0;                 // input clock
  ImU32 placeholder_colour = IM_COL32(110, 110, 110, 255);
};

// Paints what is available of `placed`'s page and appends its raster needs;
// `clip` is the visible part of the page area on screen; pages of the near
// band (not intersecting it) get no tiles.
void draw_page_raster(ImDrawList& painter, const view::PlacedPage& placed, const view::Rect& clip,
                      const render::PageGeometry& page, const RasterFrame& frame);

// The placeholder text after `waited` seconds without a raster.
const char* placeholder_text(double waited);

}  // namespace quill::ui::canvas
