#include "ui/shell/view_keys.hpp"

#include <algorithm>

#include <GLFW/glfw3.h>

#include "ui/shell/keyboard_commands.hpp"
#include "ui/view/zoom.hpp"

namespace quill::ui::shell {
namespace {

bool pressed(const InputLog& log, int key) {
  for (const LoggedEvent& logged : log.events()) {
    const auto* k = std::get_if<Key>(&logged.event);
    if (k && k->pressed && k->key == key && !logged.consumed) return true;
  }
  return false;
}

bool consume(InputLog& log, std::string_view key, bool shift) {
  return consume_shortcut(log, engine::Shortcut{key, true, shift, false});
}

std::uint32_t last_page(const DocTab& tab) { return tab.page_count == 0 ? 0 : tab.page_count - 1; }

void reanchor(DocTab& tab) {
  tab.scroll_request = ScrollRequest{tab.current_page, 0.0f};
  tab.scroll_offsets = {};
}

void jump(DocTab& tab, std::uint32_t target) {
  tab.current_page = std::min(target, last_page(tab));
  reanchor(tab);
}

void find_step(DocTab& tab, bool forward) {
  FindState& find = tab.find;
  if (find.hits.empty()) return;
  const std::size_t n = find.hits.size();
  std::size_t next = 0;
  if (find.current_hit) next = forward ? (*find.current_hit + 1) % n : (*find.current_hit + n - 1) % n;
  else next = forward ? 0 : n - 1;
  find.current_hit = next;
  tab.go_to_page(find.hits[next].page);
}

}  // namespace

float arrow_step(int scroll_speed) { return scroll_speed <= 0 ? 20.0f : scroll_speed == 1 ? 40.0f : 80.0f; }

float screen_step(float view_height) { return std::max(40.0f, view_height - 40.0f); }

std::optional<std::uint32_t> next_page_or_spread(const DocTab& tab) {
  const std::uint32_t c = tab.current_page;
  std::uint32_t target = 0;
  if (!tab.two_page) {
    target = c + 1;
  } else if (!tab.cover_page) {
    target = (c & ~1u) + 2;
  } else if (c == 0) {
    if (tab.page_count <= 1) return std::nullopt;
    target = 1;
  } else {
    target = ((c % 2 == 1) ? c : c - 1) + 2;
  }
  if (target > last_page(tab)) return std::nullopt;
  return target;
}

std::optional<std::uint32_t> previous_page_or_spread(const DocTab& tab) {
  const std::uint32_t c = tab.current_page;
  std::uint32_t first = c;
  if (tab.two_page) first = tab.cover_page ? (c == 0 ? 0 : (c % 2 == 1 ? c : c - 1)) : (c & ~1u);
  if (first == 0) return std::nullopt;
  const std::uint32_t target = tab.two_page ? (first >= 2 ? first - 2 : 0) : first - 1;
  return std::min(target, last_page(tab));
}

void handle_view_keys(DocTab& tab, InputLog& log, int scroll_speed, const ViewKeyFocus& focus) {
  // 1-2. Find.
  if (consume(log, "F", false)) tab.find.open = true;
  if (tab.find.open) {
    if (consume(log, "G", true)) find_step(tab, false);
    else if (consume(log, "G", false)) find_step(tab, true);
  }
  // 3. Focus: another widget keeps the remaining keys.
  if (focus.other_widget_focused) return;
  const bool arrows = !focus.view_captures_arrows;
  // 4. Rotation: clockwise and counter-clockwise in one frame cancel out.
  if (consume(log, "+", true) || consume(log, "=", true)) {
    tab.view_rotation = (tab.view_rotation + 90) % 360;
    reanchor(tab);
  }
  if (consume(log, "-", true)) {
    tab.view_rotation = (tab.view_rotation + 270) % 360;
    reanchor(tab);
  }
  // 5. Zoom.
  const bool in = consume(log, "+", false) || consume(log, "=", false);
  const bool out = consume(log, "-", false);
  const bool reset = consume(log, "0", false);
  if (tab.organize_view) {
    std::optional<float> pending;
    if (in) pending = tab.grid_zoom * 1.25f;
    if (out) pending = tab.grid_zoom / 1.25f;
    if (reset) pending = 1.0f;
    if (pending) tab.grid_zoom = *pending;
  } else {
    if (in) view::zoom_step(tab, true);
    if (out) view::zoom_step(tab, false);
    if (reset) {
      tab.zoom_kind = TabZoomKind::FitPage;
      reanchor(tab);
    }
  }
  // 6-7. Actual size and fit width.
  if (consume(log, "1", false)) {
    const view::Rect& r = tab.view.document_area;
    const bool empty = r.max_x <= r.min_x || r.max_y <= r.min_y;
    view::zoom_about(tab, 1.0f, empty ? 0.0f : (r.min_x + r.max_x) / 2, empty ? 0.0f : (r.min_y + r.max_y) / 2);
  }
  if (consume(log, "2", false)) {
    tab.zoom_kind = TabZoomKind::FitWidth;
    reanchor(tab);
  }
  // 8-9. History.
  if (consume(log, "[", false) && !tab.back_history.empty()) {
    const std::uint32_t target = tab.back_history.back();
    tab.back_history.pop_back();
    tab.forward_history.push_back(tab.current_page);
    jump(tab, target);
  }
  if (consume(log, "]", false) && !tab.forward_history.empty()) {
    const std::uint32_t target = tab.forward_history.back();
    tab.forward_history.pop_back();
    tab.back_history.push_back(tab.current_page);
    jump(tab, target);
  }
  // 10. Escape: object selection, else text selection, else the search.
  if (!focus.popup_open && pressed(log, GLFW_KEY_ESCAPE)) {
    if (tab.text_selection) tab.text_selection.reset();
    else tab.find.open = false;
  }
  // 11-12. First and last page.
  if (pressed(log, GLFW_KEY_HOME)) tab.go_to_page(0);
  if (pressed(log, GLFW_KEY_END)) tab.go_to_page(last_page(tab));
  const auto step_next = [&] {
    if (auto t = next_page_or_spread(tab)) tab.go_to_page(*t);
  };
  const auto step_previous = [&] {
    if (auto t = previous_page_or_spread(tab)) tab.go_to_page(*t);
  };
  // 13. Full screen.
  if (focus.full_screen) {
    if (pressed(log, GLFW_KEY_SPACE) || pressed(log, GLFW_KEY_ENTER)) step_next();
    if (pressed(log, GLFW_KEY_BACKSPACE)) step_previous();
  }
  // 14-17. Page and spread flipping.
  const bool flip_pages = !tab.continuous || focus.ctrl_held;
  if (arrows && pressed(log, GLFW_KEY_RIGHT)) step_next();
  if (flip_pages && pressed(log, GLFW_KEY_PAGE_DOWN)) step_next();
  if (arrows && pressed(log, GLFW_KEY_LEFT)) step_previous();
  if (flip_pages && pressed(log, GLFW_KEY_PAGE_UP)) step_previous();
  // 18. Scrolling.
  if (focus.ctrl_held) return;
  const float arrow = arrow_step(scroll_speed), screen = screen_step(tab.view.document_area.height());
  const struct {
    int key;
    float amount;
    bool is_arrow;
  } scrolls[] = {{GLFW_KEY_DOWN, arrow, true},
                 {GLFW_KEY_UP, -arrow, true},
                 {GLFW_KEY_PAGE_DOWN, screen, false},
                 {GLFW_KEY_PAGE_UP, -screen, false}};
  for (const auto& s : scrolls) {
    if ((s.is_arrow && !arrows) || !pressed(log, s.key)) continue;
    if (tab.continuous) {
      tab.view.pending_scroll_amount += s.amount;
      continue;
    }
    if (!s.is_arrow) continue;
    const bool on_page = !tab.scroll_request && tab.view.first_shown_page == tab.current_page;
    if (on_page && s.amount > 0 && tab.view.at_bottom == 1) {
      tab.view.at_bottom = 0;
      step_next();
    } else if (on_page && s.amount < 0 && tab.view.at_top == 1) {
      tab.view.at_top = 2;
      step_previous();
    } else {
      tab.view.pending_scroll_amount += s.amount;
    }
  }
}

}  // namespace quill::ui::shell
