#include "ui/canvas/text_selection.hpp"

#include <algorithm>
#include <cmath>

#include "ui/tabs/doc_tab.hpp"
#include "ui/view/page_coords.hpp"

namespace quill::ui::canvas {

std::uint32_t PressCounter::press(double now, view::Point pos, double interval, float distance) {
  const bool near = last_pos && std::hypot(pos.x - last_pos->x, pos.y - last_pos->y) <= distance;
  const bool soon = now - last_time >= 0 && now - last_time <= interval;
  count = near && soon && count < UINT32_MAX ? count + 1 : 1;
  last_time = now;
  last_pos = pos;
  return count;
}

std::optional<std::pair<std::size_t, std::size_t>> press_unit(const render::PageText& text, std::size_t word,
                                                              std::uint32_t count) {
  const std::size_t n = text.words.size();
  if (word >= n) return std::nullopt;
  if (count <= 1) return std::pair{word, word};
  if (count == 2) return text.word_range_at(word);
  if (count == 3) {
    const std::uint32_t line = text.word_line[word];
    std::size_t a = word, b = word;
    while (a > 0 && text.word_line[a - 1] == line) --a;
    while (b + 1 < n && text.word_line[b + 1] == line) ++b;
    return std::pair{a, b};
  }
  return std::pair{std::size_t{0}, n - 1};
}

view::Rect page_to_screen(const view::PlacedPage& placed, const view::Rect& r) {
  const float w = std::max(placed.display_width, 0.001f), h = std::max(placed.display_height, 0.001f);
  const view::Point a = view::turn_unit({r.min_x / w, r.min_y / h}, placed.view_rotation);
  const view::Point b = view::turn_unit({r.max_x / w, r.max_y / h}, placed.view_rotation);
  const view::Rect& s = placed.screen;
  const float x0 = s.min_x + a.x * s.width(), x1 = s.min_x + b.x * s.width();
  const float y0 = s.min_y + a.y * s.height(), y1 = s.min_y + b.y * s.height();
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

void page_text_selection(ImDrawList& painter, DocTab& tab, const view::PlacedPage& placed, const PointerFrame& pointer,
                         bool enabled) {
  SelectionGesture& g = tab.selection_gesture;
  const auto found = tab.page_text.find(std::uint32_t(placed.page));
  const render::PageText* text = found == tab.page_text.end() ? nullptr : &found->second;
  const bool inside = placed.screen.contains(pointer.pos.x, pointer.pos.y);

  if (enabled && text && !text->words.empty()) {
    const view::Point p = view::screen_to_page_point(placed, pointer.pos.x, pointer.pos.y);
    if (pointer.pressed && inside) {
      const std::uint32_t count = g.presses.press(pointer.now, pointer.pos, pointer.interval, pointer.distance);
      const auto word = text->word_at(p.x, p.y);
      tab.text_selection.reset();
      g.dragging = false;
      if (word) {
        g.page = placed.page;
        g.anchor = *word;
        if (count == 1) {
          g.dragging = true;
          tab.view.auto_scroll_armed = true;  // the view scrolls at its edges while this drag goes on
        } else if (const auto unit = press_unit(*text, *word, count)) {
          tab.text_selection = TextSelection{std::uint32_t(placed.page), unit->first, unit->second};
        }
      }
    } else if (g.dragging && g.page == placed.page && pointer.down) {
      if (const auto word = text->word_at(p.x, p.y); word && (*word != g.anchor || tab.text_selection)) {
        tab.text_selection =
            TextSelection{std::uint32_t(placed.page), std::min(g.anchor, *word), std::max(g.anchor, *word)};
      }
    }
  }
  if (!pointer.down) g.dragging = false;

  // The bands of the selection on this page.
  if (!text || !tab.text_selection || tab.text_selection->page != placed.page) return;
  const std::size_t end = std::min(tab.text_selection->last_word + 1, text->words.size());
  for (const render::Rect& r : text->line_rects(tab.text_selection->first_word, end)) {
    const view::Rect s = page_to_screen(placed, {r[0], r[1], r[2], r[3]});
    painter.AddRectFilled(ImVec2(s.min_x, s.min_y), ImVec2(s.max_x, s.max_y), kSelectionColour, 1.0f);
  }
}

}  // namespace quill::ui::canvas
