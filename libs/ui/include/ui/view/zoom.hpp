#pragma once
// Zoom operations that keep a point of a page steady: about a point, about the
// centre, along the ladder of factors, and to a dragged rectangle. They act
// through the tab's zoom anchor, which the next layout honours.
// Interface thread only.

#include <array>

#include "ui/tabs/doc_tab.hpp"
#include "ui/view/geometry.hpp"

namespace quill::ui::view {

inline constexpr std::array<float, 17> kZoomLadder{0.1f, 0.25f, 0.33f, 0.5f, 0.66f, 0.75f, 1.0f, 1.25f, 1.5f,
                                                   2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f, 32.0f};

// A custom zoom keeping the screen point (x, y) over the same spot.
void zoom_about(DocTab& tab, float factor, float x, float y);
// zoom_about the centre of the document area.
void set_zoom(DocTab& tab, float factor);
// The next factor of the ladder, in (true) or out.
void zoom_step(DocTab& tab, bool in);
// Zooms so that a rectangle dragged on a page fills the document area.
void zoom_to_rect(DocTab& tab, Point a, Point b);

}  // namespace quill::ui::view
