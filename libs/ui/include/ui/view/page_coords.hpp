#pragma once
// Conversions between PDF user space of a page, the page as displayed (after
// its own /Rotate) and the screen (after the view rotation), and painting of
// a texture onto a turned page rectangle. Pure, apart from the painters,
// which append to an ImGui draw list on the interface thread.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <imgui.h>

#include <render/page_geometry.hpp>
#include <render/page_text.hpp>

#include "ui/view/geometry.hpp"
#include "ui/view/view_state.hpp"

namespace quill::ui::view {

// Where a PDF rectangle (x0, y0, x1, y1) of the page is shown on screen. The
// page index must be within `pages`.
Rect page_rect_to_screen(const PlacedPage& placed, std::span<const render::PageGeometry> pages, std::uint64_t page,
                         const std::array<float, 4>& rect);

// A screen point in displayed page points (top-left origin, y down).
Point screen_to_page_point(const PlacedPage& placed, float x, float y);

struct DisplayRect {
  double x = 0, y = 0, width = 0, height = 0;
  int rotation = 0;  // the page's own
};
// A PDF rectangle given by two opposite corners, in displayed page points.
DisplayRect page_rect_to_display(const render::PageGeometry& page, std::array<double, 2> a, std::array<double, 2> b);

struct TextInsertion {
  std::array<double, 2> point{};  // PDF user space
  double size = 0;
};
// Where text typed at the word under `point` (page text coordinates) starts;
// none on turned pages, slanted words or off text.
std::optional<TextInsertion> text_insertion_at_word(const render::PageGeometry& page, const render::PageText& text,
                                                    Point point);

// Paints the region (left, top, right, bottom) of the unturned unit square of
// the page with `texture`, turned by the view rotation; opaque white tint.
void paint_page_region(const PlacedPage& placed, ImDrawList& painter, ImTextureID texture, Rect region);

// Paints the whole texture into a PDF rectangle of the page, its top edge
// turned clockwise by `content_rotation`; `tint` is straight alpha.
void paint_texture_in_page_rect(const PlacedPage& placed, ImDrawList& painter, ImTextureID texture,
                                const render::PageGeometry& page, const std::array<double, 4>& rect,
                                int content_rotation, ImU32 tint);

}  // namespace quill::ui::view
