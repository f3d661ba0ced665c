#pragma once
// What the document view needs of a drawn page: it is wanted at full
// resolution while on screen, its text is extracted, and its raster is
// painted and asked for. Interface thread only.

#include <imgui.h>

#include "ui/view/canvas_frame.hpp"

namespace quill::ui::canvas {

// `clip` is the visible part of the page area on screen.
void draw_page_needs(ImDrawList& painter, view::PageAreaRecord& record, const view::PlacedPage& placed,
                     const view::Rect& clip);

}  // namespace quill::ui::canvas
