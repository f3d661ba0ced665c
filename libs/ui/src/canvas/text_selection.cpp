#include "ui/canvas/text_selection.hpp"

#include <algorithm>
#include <cmath>

#include "ui/gfx/cursors.hpp"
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

std::vector<std::size_t> selection_words(const TextSelection& s, const render::PageText& text) {
  if (s.column) {
    const auto& c = *s.column;
    return text.words_in_rect({c[0], c[1], c[2], c[3]});
  }
  std::vector<std::size_t> out;
  if (s.first_word >= text.words.size()) return out;
  const std::size_t last = std::min(s.last_word, text.words.size() - 1);
  for (std::size_t i = s.first_word; i <= last; ++i) out.push_back(i);
  return out;
}

std::vector<render::Rect> selection_rects(const TextSelection& s, const render::PageText& text) {
  if (s.column) {
    const std::vector<std::size_t> words = selection_words(s, text);
    return text.line_rects_for(words);
  }
  return text.line_rects(s.first_word, std::min(s.last_word + 1, text.words.size()));
}

namespace {

bool over_text(const render::PageText& text, view::Point p) {
  for (const render::TextWord& w : text.words)
    if (p.x >= w.bounds[0] && p.x <= w.bounds[2] && p.y >= w.bounds[1] && p.y <= w.bounds[3]) return true;
  return false;
}

void select_words(DocTab& tab, std::uint64_t page, std::size_t anchor, std::size_t focus) {
  SelectionGesture& g = tab.selection_gesture;
  g.anchor = anchor;
  g.focus = focus;
  tab.text_selection = TextSelection{std::uint32_t(page), std::min(anchor, focus), std::max(anchor, focus)};
}

// A drag after a multi-click grows by whole units; a backward drag keeps the
// anchor's unit by anchoring at its last word.
void extend_by_units(DocTab& tab, const render::PageText& text, std::uint64_t page, std::size_t word,
                     std::uint32_t unit) {
  SelectionGesture& g = tab.selection_gesture;
  const auto anchor_unit = press_unit(text, g.anchor, unit);
  if (!anchor_unit) return;
  const auto a = *anchor_unit;
  const auto b = press_unit(text, word, unit).value_or(std::pair{word, word});
  if (b.first < a.first) select_words(tab, page, a.second, b.first);
  else select_words(tab, page, a.first, std::max(b.second, a.second));
}

}  // namespace

void page_text_selection(ImDrawList& painter, DocTab& tab, const view::PlacedPage& placed, const PointerFrame& pointer,
                         bool enabled) {
  SelectionGesture& g = tab.selection_gesture;
  const auto found = tab.page_text.find(std::uint32_t(placed.page));
  const render::PageText* text = found == tab.page_text.end() ? nullptr : &found->second;
  const bool inside = placed.screen.contains(pointer.pos.x, pointer.pos.y);
  const bool on_this_page = tab.text_selection && tab.text_selection->page == placed.page;

  // The bands of the selection on this page, before its gestures.
  if (text && on_this_page) {
    for (const render::Rect& r : selection_rects(*tab.text_selection, *text)) {
      const view::Rect s = page_to_screen(placed, {r[0], r[1], r[2], r[3]});
      painter.AddRectFilled(ImVec2(s.min_x, s.min_y), ImVec2(s.max_x, s.max_y), kSelectionColour, 1.0f);
    }
    if (tab.text_selection->column && g.dragging) {
      const auto& c = *tab.text_selection->column;
      const view::Rect s = page_to_screen(placed, {std::min(c[0], c[2]), std::min(c[1], c[3]), std::max(c[0], c[2]),
                                                   std::max(c[1], c[3])});
      painter.AddRect(ImVec2(s.min_x, s.min_y), ImVec2(s.max_x, s.max_y), kColumnOutline, 0, 0, 1.0f);
    }
  }

  const bool this_press = g.press_page == placed.page;
  if (enabled && text && inside) {
    const view::Point p = view::screen_to_page_point(placed, pointer.pos.x, pointer.pos.y);
    const bool column_mode = pointer.column_tool || pointer.alt;
    const bool text_under = over_text(*text, p);

    if (!pointer.over_link && (inside || g.dragging)) {
      if (column_mode) gfx::set_cursor(gfx::Cursor::Crosshair);
      else if (text_under) gfx::set_cursor(gfx::Cursor::Text);
    }

    // Presses: counted with our own clock; two or more select units.
    const view::Point origin = pointer.press_origin.value_or(pointer.pos);
    if (pointer.pressed && placed.screen.contains(origin.x, origin.y) && !pointer.over_link) {
      const std::uint32_t count = g.presses.press(pointer.now, pointer.pos, pointer.interval, pointer.distance);
      g.press_page = placed.page;
      g.dragging = false;
      const auto word = text->word_at(p.x, p.y);
      if (word && text_under && (count == 2 || (count >= 3 && pointer.select_tool))) {
        if (const auto unit = press_unit(*text, *word, count)) select_words(tab, placed.page, unit->first, unit->second);
      }
    } else if (pointer.pressed) {
      g.press_page.reset();  // a press on a link, or elsewhere
    }

    const std::uint32_t count = g.presses.count;
    if (g.press_page == placed.page && pointer.down && pointer.past_threshold && !g.dragging) {
      // The drag starts: a column, or words from the one nearest the press.
      g.dragging = true;
      g.actions_used.reset();
      tab.view.auto_scroll_armed = true;  // the view scrolls at its edges while this drag goes on
      if (count < 2) {
        const view::Point s = view::screen_to_page_point(placed, origin.x, origin.y);
        if (column_mode) {
          tab.text_selection = TextSelection{std::uint32_t(placed.page), 0, 0, std::array{s.x, s.y, p.x, p.y}};
        } else if (const auto w = text->word_at(s.x, s.y)) {
          select_words(tab, placed.page, *w, *w);
        } else {
          tab.text_selection.reset();
        }
      }
    } else if (g.dragging && pointer.down && tab.text_selection && tab.text_selection->page == placed.page) {
      if (tab.text_selection->column) {
        (*tab.text_selection->column)[2] = p.x;
        (*tab.text_selection->column)[3] = p.y;
      } else if (const auto w = text->word_at(p.x, p.y)) {
        const std::uint32_t unit = (count <= 2 || pointer.select_tool) ? std::max<std::uint32_t>(count, 1) : 1;
        if (unit <= 1) select_words(tab, placed.page, g.anchor, *w);
        else extend_by_units(tab, *text, placed.page, *w, unit);
      }
    }

    if (pointer.released && this_press) {
      if (g.dragging) {
        // An empty column selection is dropped at the end of its drag.
        if (tab.text_selection && tab.text_selection->column && tab.text_selection->page == placed.page &&
            tab.selected_text().empty())
          tab.text_selection.reset();
      } else if (count < 2 && !pointer.over_link) {
        // A click: Shift extends a word selection of this page, else it clears.
        const auto w = text->word_at(p.x, p.y);
        if (pointer.shift && w && tab.text_selection && !tab.text_selection->column &&
            tab.text_selection->page == placed.page) {
          const std::size_t anchor =
              g.anchor >= tab.text_selection->first_word && g.anchor <= tab.text_selection->last_word
                  ? g.anchor
                  : tab.text_selection->first_word;
          select_words(tab, placed.page, anchor, *w);
        } else {
          tab.text_selection.reset();
        }
      }
    }
  }
  if (this_press && !pointer.down) g.dragging = false;
}

}  // namespace quill::ui::canvas
