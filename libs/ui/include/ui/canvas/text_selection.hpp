#pragma once
// Selecting the text of a page with the pointer: a drag selects the run of
// words between the press and the pointer, a double click a word run, a
// triple click a line and a fourth click the page; the selection is shown
// as highlight bands. Presses are counted with the view's own clock and
// distance. Interface thread only, inside the page loop.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <imgui.h>

#include <render/page_text.hpp>

#include "ui/view/geometry.hpp"
#include "ui/view/view_state.hpp"

namespace quill::ui {
struct DocTab;
}

namespace quill::ui::canvas {

// The selection colour (16, 34, 66, 70) premultiplied, as straight alpha.
inline constexpr ImU32 kSelectionColour = IM_COL32(58, 124, 240, 70);

struct PressCounter {
  std::uint32_t count = 0;
  double last_time = -1e9;
  std::optional<view::Point> last_pos;
  // Counts a press at `now` and `pos`; a press within `interval` seconds and
  // `distance` points of the last one adds to the count, else starts at 1.
  std::uint32_t press(double now, view::Point pos, double interval, float distance);
};

struct SelectionGesture {
  PressCounter presses;
  bool dragging = false;
  std::uint64_t page = 0;
  std::size_t anchor = 0;  // word where the drag began
  // The selection on which the action bar was last used.
  // (page, first word, last word) of the selection on which the action bar
  // was last used.
  std::optional<std::array<std::uint64_t, 3>> actions_used;
};

// The words a press of `count` clicks on `word` selects (inclusive range):
// 1 the word itself, 2 its word run, 3 its line, 4 or more the page.
std::optional<std::pair<std::size_t, std::size_t>> press_unit(const render::PageText& text, std::size_t word,
                                                              std::uint32_t count);

struct PointerFrame {
  view::Point pos;
  bool pressed = false;   // primary press this frame on this layer
  bool down = false;      // primary button held
  double now = 0;
  double interval = 0.3;  // double-click time
  float distance = 6;     // double-click distance
};

// Runs the gestures on one page and paints its selection bands.
void page_text_selection(ImDrawList& painter, DocTab& tab, const view::PlacedPage& placed, const PointerFrame& pointer,
                         bool enabled);

// The screen rectangle of a rectangle in page text space.
view::Rect page_to_screen(const view::PlacedPage& placed, const view::Rect& r);

}  // namespace quill::ui::canvas
