#pragma once
// The document view's keys for the active tab: find next and previous,
// rotation, zoom and fit, history, first and last page, page and spread
// flipping and keyboard scrolling. Works on the tab's view state only; the
// document view lays out and scrolls by the requests left in the tab.
// Interface thread only.

#include <cstdint>

#include "ui/shell/input_log.hpp"
#include "ui/tabs/doc_tab.hpp"

namespace quill::ui::shell {

struct ViewKeyFocus {
  bool other_widget_focused = false;  // a widget other than the document view has the keys
  bool view_captures_arrows = false;  // the document view itself keeps the arrow keys
  bool popup_open = false;
  bool full_screen = false;
  bool ctrl_held = false;
};

// "slow" 20, "normal" 40, "fast" 80 points (speed 0, 1, 2).
float arrow_step(int scroll_speed);
// The view height less 40 points, at least 40.
float screen_step(float view_height);

// The next and previous page or spread from the current page; none at the ends.
std::optional<std::uint32_t> next_page_or_spread(const DocTab& tab);
std::optional<std::uint32_t> previous_page_or_spread(const DocTab& tab);

void handle_view_keys(DocTab& tab, InputLog& log, int scroll_speed, const ViewKeyFocus& focus);

}  // namespace quill::ui::shell
