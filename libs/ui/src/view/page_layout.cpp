#include "ui/view/page_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ui/view/navigation.hpp"
#include "ui/view/view_constants.hpp"

namespace quill::ui::view {

namespace {

float gap_of(const DocTab& tab) { return tab.page_gaps ? kPageGap : 0.0f; }

bool full_screen(const DocTab& tab) { return tab.view.full_screen_saved.has_value(); }

// Snapped up to whole device pixels, so page edges fall on pixel borders.
float snapped(float side, float scale, float ppp) {
  const double pixels = std::ceil(double(side) * scale * ppp - kPixelTolerance);
  double count = std::max(pixels, 1.0);
  if (!(count >= 0)) count = 0;  // NaN
  count = std::min(count, double(std::numeric_limits<std::uint32_t>::max()));
  return float(double(std::uint32_t(count)) / ppp);
}

}  // namespace

Point display_size(const render::PageGeometry& page, int view_rotation) {
  const int turn = ((view_rotation % 360) + 360) % 360;
  if (turn % 180 == 90) return {page.view_height, page.view_width};
  return {page.view_width, page.view_height};
}

void apply_fit_zoom(DocTab& tab, std::span<const render::PageGeometry> pages, float available_width,
                    float available_height) {
  const std::uint64_t n = pages.size();
  std::vector<std::uint64_t> basis;
  if (!tab.two_page && !tab.continuous) {
    if (tab.current_page < n) basis.push_back(tab.current_page);
    else for (std::uint64_t i = 0; i < n; ++i) basis.push_back(i);
  } else if (tab.continuous || !full_screen(tab)) {
    for (std::uint64_t i = 0; i < n; ++i) basis.push_back(i);
  } else {
    basis = current_spread(n, tab);
  }
  float w = 1.0f, h = 1.0f;
  for (auto i : basis) {
    const Point s = display_size(pages[i], tab.view_rotation);
    w = std::max(w, s.x);
    h = std::max(h, s.y);
  }
  const float a = std::max(available_width - kHorizontalAllowance, kSmallestFitWidth);
  const float cols = tab.two_page ? 2.0f : 1.0f;
  const float g = gap_of(tab);
  const float v = available_height - kVerticalAllowance;
  const float fit_width = (a - (cols - 1) * g) / (cols * w * kPointsToScreen);
  const float fit_height = v / (h * kPointsToScreen);
  float zoom = tab.zoom;
  switch (tab.zoom_kind) {
    case TabZoomKind::FitWidth: zoom = fit_width; break;
    case TabZoomKind::FitPage: zoom = std::min(fit_width, fit_height); break;
    case TabZoomKind::FitHeight: zoom = fit_height; break;
    case TabZoomKind::Custom: break;
  }
  if (std::isnan(zoom)) zoom = tab.zoom;
  tab.zoom = std::clamp(zoom, kZoomMin, kZoomMax);
}

void keep_reading_position(DocTab& tab, float zoom_before, float available_width) {
  ViewState& v = tab.view;
  if (!(std::fabs(tab.zoom - zoom_before) > 0.0001f) || !v.page_view_shown || v.zoom_anchor ||
      tab.scroll_request || v.pending_centring)
    return;
  const float y = v.last_page_area.min_y;
  const float ox = available_width / 2;
  for (const PageRect& r : v.page_rects) {
    if (r.rect.min_y <= y && y < r.rect.max_y) {
      const float h = r.rect.height();
      const float fy = h > 0 ? std::clamp((y - r.rect.min_y) / h, 0.0f, 1.0f) : 0.0f;
      v.zoom_anchor = ZoomAnchor{r.page, 0.5f, fy, ox, 0};
      return;
    }
  }
  for (const PageRect& r : v.page_rects) {
    if (y <= r.rect.min_y) {
      v.zoom_anchor = ZoomAnchor{r.page, 0.5f, 0, ox, r.rect.min_y - y};
      return;
    }
  }
  if (!v.page_rects.empty()) {
    const PageRect& last = v.page_rects.back();
    v.zoom_anchor = ZoomAnchor{last.page, 0.5f, 1, ox, std::max(last.rect.max_y - y, 0.0f)};
    return;
  }
  v.zoom_anchor = ZoomAnchor{tab.current_page, 0.5f, 0, ox, kTopMargin};
}

PageLayout lay_out_pages(const DocTab& tab, std::span<const render::PageGeometry> pages, float available_width,
                         float available_height, float pixels_per_point) {
  PageLayout out;
  const std::size_t n = pages.size();
  if (n == 0) {
    out.content_width = available_width;
    return out;
  }
  const float cols = tab.two_page ? 2.0f : 1.0f;
  const float g = gap_of(tab);
  float wc = 0;
  if (tab.two_page || tab.continuous) {
    for (const auto& p : pages) wc = std::max(wc, display_size(p, tab.view_rotation).x);
  } else {
    wc = display_size(pages[std::min<std::size_t>(tab.current_page, n - 1)], tab.view_rotation).x;
  }
  out.content_width = std::max(wc * tab.zoom * kPointsToScreen * cols + kHorizontalAllowance, available_width);

  const float s = tab.zoom * kPointsToScreen;
  const float ppp = pixels_per_point > 0 ? pixels_per_point : 1.0f;
  std::vector<Point> sizes(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point d = display_size(pages[i], tab.view_rotation);
    sizes[i] = tab.page_gaps ? Point{d.x * s, d.y * s} : Point{snapped(d.x, s, ppp), snapped(d.y, s, ppp)};
  }
  out.rects.resize(n);
  if (!tab.two_page) {
    float y = kTopMargin;
    for (std::size_t i = 0; i < n; ++i) {
      const float x = std::max((out.content_width - sizes[i].x) / 2, kSideMargin);
      out.rects[i] = {x, y, x + sizes[i].x, y + sizes[i].y};
      y += sizes[i].y + g;
    }
  } else {
    float row_y = kTopMargin;
    std::size_t i = 0;
    bool first_row = true;
    while (i < n) {
      const std::size_t count = (tab.cover_page && first_row) ? 1 : std::min<std::size_t>(2, n - i);
      float row_w = 0, row_h = 0;
      for (std::size_t k = i; k < i + count; ++k) {
        row_w += sizes[k].x;
        row_h = std::max(row_h, sizes[k].y);
      }
      row_w += float(count - 1) * g;
      float x = (tab.cover_page && first_row) ? std::max(out.content_width / 2 + g / 2, kSideMargin)
                                              : std::max((out.content_width - row_w) / 2, kSideMargin);
      for (std::size_t k = i; k < i + count; ++k) {
        const float y = row_y + (row_h - sizes[k].y) / 2;
        out.rects[k] = {x, y, x + sizes[k].x, y + sizes[k].y};
        x += sizes[k].x + g;
      }
      row_y += row_h + g;
      i += count;
      first_row = false;
    }
  }
  if (!tab.continuous) {
    float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
    for (auto p : current_spread(n, tab)) {
      top = std::min(top, out.rects[p].min_y);
      bottom = std::max(bottom, out.rects[p].max_y);
    }
    out.spread_fits = available_height + 1 >= (bottom - top) + kVerticalAllowance;
  }
  return out;
}

}  // namespace quill::ui::view
