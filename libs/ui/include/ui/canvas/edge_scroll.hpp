#pragma once
// Scrolling the view by itself while a text selection is dragged near its
// top or bottom edge. Interface thread only, once a frame after the pages.

#include "ui/view/canvas_frame.hpp"

namespace quill::ui::canvas {

inline constexpr float kEdgeBand = 30, kEdgeMinView = 120, kEdgeSpeed = 20;
inline constexpr float kEdgeMaxStep = 0.05f;

// The "scroll by" amount for the pointer at y in a view from top to bottom;
// 0 inside the band's inner part, for short views and unknown values.
float edge_scroll_amount(float top, float bottom, float y, float dt);

// Scrolls the page area when the selection drag is armed and the pointer
// rests in an edge band.
void selection_edge_scroll(view::PageAreaRecord& record);

}  // namespace quill::ui::canvas
