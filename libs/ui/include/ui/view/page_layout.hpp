#pragma once
// Page layout and fit zoom: every page's rectangle in the page area's content
// coordinates, the content width, and the zoom that a fit mode asks for.
// Pure functions of the tab and the page list; interface thread only.

#include <span>
#include <vector>

#include <render/page_geometry.hpp>

#include "ui/tabs/doc_tab.hpp"
#include "ui/view/geometry.hpp"

namespace quill::ui::view {

struct PageLayout {
  std::vector<Rect> rects;  // one per page, in page order
  float content_width = 0;
  // Without continuous scrolling: the current spread fits the view.
  bool spread_fits = true;
};

// A page's size as shown (page points), with the view rotation applied.
Point display_size(const render::PageGeometry& page, int view_rotation);

// Recomputes the zoom of a fit mode (clamped and written back to the tab).
void apply_fit_zoom(DocTab& tab, std::span<const render::PageGeometry> pages, float available_width,
                    float available_height);

// Sets a zoom anchor that keeps the point at the top edge of the page area
// over the same spot, when the fit changed the zoom (see the rules inside).
void keep_reading_position(DocTab& tab, float zoom_before, float available_width);

// The rectangles of every page, and the content width.
PageLayout lay_out_pages(const DocTab& tab, std::span<const render::PageGeometry> pages, float available_width,
                         float available_height, float pixels_per_point);

}  // namespace quill::ui::view
