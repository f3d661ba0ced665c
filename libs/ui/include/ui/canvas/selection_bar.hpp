#pragma once
// The floating bar at the end of a finished text selection: Add comment,
// Highlight, Underline, Strikethrough, Replace text and Copy. Interface
// thread only, once per frame after the page area.

#include <cstdint>
#include <optional>

#include "ui/view/geometry.hpp"

namespace quill::ui {
class App;
}

namespace quill::ui::canvas {

// Action codes of the bar.
inline constexpr std::uint8_t kActionHighlight = 2, kActionUnderline = 3, kActionStrikethrough = 4,
                              kActionAddComment = 19, kActionReplaceText = 21, kActionCopy = 22, kNoAction = 255;

// The bar's top-left corner for the selection's last rectangle R on screen
// in the visible page area V; none when R is out of view.
std::optional<view::Point> action_bar_position(const view::Rect& r, const view::Rect& visible);

// The bar of the tab's selection; runs its action.
void selection_action_bar(App& app, std::size_t index, bool interactive);

// Carries out an action of the bar on the tab's selection.
void run_selection_action(App& app, std::size_t index, std::uint8_t action);

}  // namespace quill::ui::canvas
