#pragma once
// Selecting the text of a page with the pointer: a drag selects the run of
// words between the press and the pointer, a double click a word run, a
// triple click a line and a fourth click the page; with Alt or the column
// tool a drag selects the words of a rectangle; Shift-click extends a word
// selection. The selection is shown as highlight bands. Presses are counted
// with the view's own clock and distance. Interface thread only, inside the
// page loop.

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

// The tab's text selection: a word range of one page, or a column rectangle.
struct TextSelection {
  std::uint32_t page = 0;
  std::size_t first_word = 0;
  std::size_t last_word = 0;
  // A column selection: the corners (x0, y0, x1, y1) in page text space, as
  // dragged; it holds the words whose centres lie inside, and the word range
  // above is unused.
  std::optional<std::array<float, 4>> column;
  friend bool operator==(const TextSelection&, const TextSelection&) = default;
};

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

// The opaque outline of a column rectangle while it is dragged.
inline constexpr ImU32 kColumnOutline = IM_COL32(58, 123, 240, 255);

struct SelectionGesture {
  PressCounter presses;
  std::optional<std::uint64_t> press_page;  // the page the last counted press was on
  bool dragging = false;                    // a selection drag of that press is under way
  std::size_t anchor = 0, focus = 0;        // words of a word selection, focus may be before anchor
  // The selection on which the action bar was last used.
  std::optional<TextSelection> actions_used;
};

// The words a press of `count` clicks on `word` selects (inclusive range):
// 1 the word itself, 2 its word run, 3 its line, 4 or more the page.
std::optional<std::pair<std::size_t, std::size_t>> press_unit(const render::PageText& text, std::size_t word,
                                                              std::uint32_t count);

// The words a selection holds, ascending: the word range, or the words whose
// centres lie in the column rectangle.
std::vector<std::size_t> selection_words(const TextSelection& selection, const render::PageText& text);
// One rectangle per line piece of the selection, in page text space.
std::vector<render::Rect> selection_rects(const TextSelection& selection, const render::PageText& text);

struct PointerFrame {
  view::Point pos;
  std::optional<view::Point> press_origin;  // where the primary button went down
  bool pressed = false;         // primary press this frame on this layer
  bool down = false;            // primary button held
  bool released = false;        // primary release this frame
  bool past_threshold = false;  // the held press moved past the drag threshold
  bool alt = false, shift = false;
  bool select_tool = true;      // the Select tool (multi-click units beyond the word run)
  bool column_tool = false;
  bool over_link = false;       // the pointer is over one of the page's links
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
