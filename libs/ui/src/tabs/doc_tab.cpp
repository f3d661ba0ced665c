#include "ui/tabs/doc_tab.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <variant>

namespace quill::ui {

namespace {

// Points to screen pixels at zoom 1.
constexpr float kPixelsPerPoint = 1.3333334f;

float clamp_zoom(float zoom) { return std::clamp(zoom, kMinZoom, kMaxZoom); }

std::optional<float> fraction(float value) {
  if (!std::isfinite(value)) return std::nullopt;
  return std::clamp(value, 0.0f, 1.0f);
}

struct Fractions {
  std::optional<float> x, y;
};

class Box {
 public:
  explicit Box(const render::PageGeometry& geometry) : box_(geometry.box) {}
  std::optional<float> from_left(std::optional<float> left) const {
    if (!left) return std::nullopt;
    return fraction((*left - box_[0]) / std::max(box_[2] - box_[0], 0.001f));
  }
  std::optional<float> from_top(std::optional<float> top) const {
    if (!top) return std::nullopt;
    return fraction((box_[3] - *top) / std::max(box_[3] - box_[1], 0.001f));
  }

 private:
  std::array<float, 4> box_;
};

std::optional<float> mirrored(std::optional<float> v) {
  if (!v) return std::nullopt;
  return 1.0f - *v;
}

// Turns page fractions with the page as it is shown.
Fractions turned(Fractions f, int rotation) {
  switch (rotation) {
    case 90: return {mirrored(f.y), f.x};
    case 180: return {mirrored(f.x), mirrored(f.y)};
    case 270: return {f.y, mirrored(f.x)};
    default: return f;
  }
}

}  // namespace

void DocTab::go_to_page(std::uint32_t page) {
  const std::uint32_t target = page_count == 0 ? 0 : std::min(page, page_count - 1);
  if (target != current_page) {
    if (back_history.empty() || back_history.back() != current_page) back_history.push_back(current_page);
    if (back_history.size() > kMaxBackHistory)
      back_history.erase(back_history.begin(), back_history.end() - static_cast<std::ptrdiff_t>(kMaxBackHistory));
    forward_history.clear();
  }
  scroll_offsets = {};
  scroll_request = ScrollRequest{target, 0.0f};
  current_page = target;
}

void DocTab::go_to_page_at(std::uint32_t page, const render::DestinationFit& destination,
                           const render::PageGeometry& geometry, std::array<float, 2> viewport) {
  go_to_page(page);
  scroll_target.reset();
  const int rotation = (((view_rotation + geometry.rotation) % 360) + 360) % 360;
  const Box box(geometry);
  auto anchor = [&](Fractions f, std::array<float, 2> offset) {
    f = turned(f, rotation);
    scroll_target = ScrollTarget{current_page, f.x, f.y, offset};
  };
  std::visit(
      [&](const auto& fit) {
        using Fit = std::decay_t<decltype(fit)>;
        if constexpr (std::is_same_v<Fit, render::DestinationFit::Xyz>) {
          if (fit.zoom && std::isfinite(*fit.zoom)) {
            zoom = clamp_zoom(*fit.zoom);
            zoom_kind = TabZoomKind::Custom;
          }
          if (fit.left || fit.top) anchor({box.from_left(fit.left), box.from_top(fit.top)}, kDestinationScreenOffset);
        } else if constexpr (std::is_same_v<Fit, render::DestinationFit::Fit>) {
          zoom_kind = TabZoomKind::FitPage;
        } else if constexpr (std::is_same_v<Fit, render::DestinationFit::FitH>) {
          zoom_kind = TabZoomKind::FitWidth;
          if (fit.top) anchor({std::nullopt, box.from_top(fit.top)}, kDestinationScreenOffset);
        } else if constexpr (std::is_same_v<Fit, render::DestinationFit::FitV>) {
          zoom_kind = TabZoomKind::FitHeight;
          if (fit.left) anchor({box.from_left(fit.left), std::nullopt}, kDestinationScreenOffset);
        } else if constexpr (std::is_same_v<Fit, render::DestinationFit::FitR>) {
          auto left = box.from_left(fit.left), right = box.from_left(fit.right);
          auto top = box.from_top(fit.top), bottom = box.from_top(fit.bottom);
          if (!(left && right && top && bottom)) return;
          if (viewport[0] > 1 && viewport[1] > 1) {
            const float width = std::fabs(fit.right - fit.left) * kPixelsPerPoint;
            const float height = std::fabs(fit.top - fit.bottom) * kPixelsPerPoint;
            const float fitted = std::min(viewport[0] / width, viewport[1] / height);
            if (!std::isnan(fitted)) {
              zoom = clamp_zoom(fitted);
              zoom_kind = TabZoomKind::Custom;
            }
          }
          anchor({(*left + *right) / 2, (*top + *bottom) / 2}, {viewport[0] / 2, viewport[1] / 2});
        }
      },
      destination.value);
}

void DocTab::run_find() {
  if (!find.open) return;
  find.searched_query = find.query;
  find.hits.clear();
  find.current_hit.reset();
  const bool blank = std::all_of(find.query.begin(), find.query.end(),
                                 [](unsigned char c) { return std::isspace(c) != 0; });
  if (blank) return;
  for (const auto& [page, text] : page_text) {
    for (const auto& hit : text.find_text(find.query, find.case_sensitive, find.whole_word,
                                          std::numeric_limits<std::size_t>::max()))
      find.hits.push_back(FindHit{page, hit.first, hit.end});
  }
  std::stable_sort(find.hits.begin(), find.hits.end(), [](const FindHit& a, const FindHit& b) {
    return a.page != b.page ? a.page < b.page : a.first < b.first;
  });
  if (find.hits.empty()) return;
  auto next = std::find_if(find.hits.begin(), find.hits.end(), [&](const FindHit& h) { return h.page >= current_page; });
  find.current_hit = next == find.hits.end() ? 0 : static_cast<std::size_t>(next - find.hits.begin());
  const FindHit& shown = find.hits[*find.current_hit];
  if (shown.page != current_page) go_to_page(shown.page);
}

bool DocTab::select_all() {
  if (organize_view) {
    selected_pages.clear();
    for (std::uint32_t p = 0; p < page_count; ++p) selected_pages.insert(p);
    selection_anchor = current_page;
    return page_count > 0;
  }
  auto it = page_text.find(current_page);
  if (it == page_text.end() || it->second.words.empty()) return false;
  text_selection = TextSelection{current_page, 0, it->second.words.size() - 1};
  return true;
}

void DocTab::select_current_page() {
  organize_view = true;
  if (!selected_pages.empty() && !selected_pages.contains(current_page)) {
    selected_pages.clear();
    if (current_page < page_count) selection_anchor = current_page;
    else selection_anchor.reset();
  }
  grid_scroll_request = current_page;
}

void DocTab::reset_pages(std::vector<render::PageGeometry> geometry) {
  pages = std::move(geometry);
  page_count = static_cast<std::uint32_t>(std::min<std::size_t>(pages.size(), UINT32_MAX));
  if (page_count == 0) current_page = 0;
  else current_page = std::min(current_page, page_count - 1);
  std::erase_if(selected_pages, [&](std::uint32_t p) { return p >= page_count; });
  find.hits.clear();
  find.current_hit.reset();
}

std::string DocTab::page_label_text() const {
  if (current_page < pages.size() && !pages[current_page].label.empty()) return pages[current_page].label;
  return std::to_string(current_page + 1);
}

void DocTab::rebuild_after_reload(std::vector<render::PageGeometry> geometry) {
  DocTab fresh;
  fresh.tab_id = tab_id;
  fresh.document_id = document_id;
  fresh.zoom = zoom;
  fresh.zoom_kind = zoom_kind;
  fresh.view_rotation = view_rotation;
  fresh.current_page = current_page;
  fresh.two_page = two_page;
  fresh.continuous = continuous;
  fresh.page_gaps = page_gaps;
  fresh.cover_page = cover_page;
  fresh.organize_view = organize_view;
  fresh.grid_zoom = grid_zoom;
  fresh.back_history = std::move(back_history);
  fresh.forward_history = std::move(forward_history);
  fresh.find = std::move(find);
  *this = std::move(fresh);
  reset_pages(std::move(geometry));
  page_field_text = page_label_text();
  page_field_replaced = true;
}

void DocTab::collect_page_fields(const forms::FormModel& model) {
  page_fields.clear();
  for (const auto& field : model.fields)
    for (std::size_t i = 0; i < field.widgets.size(); ++i)
      if (field.widgets[i].page && *field.widgets[i].page == current_page) page_fields.push_back({field.name, i});
  first_page_field = page_fields.empty() ? std::nullopt : std::optional<FieldWidgetRef>(page_fields.front());
}

std::string DocTab::selected_text() const {
  if (!text_selection) return {};
  auto it = page_text.find(text_selection->page);
  if (it == page_text.end()) return {};
  return it->second.selected_text(canvas::selection_words(*text_selection, it->second));
}

}  // namespace quill::ui
