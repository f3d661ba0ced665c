#pragma once
// The window's side of full screen, and the arrow-key nudge of a selection.
// Interface thread only.

#include <array>

#include "ui/shell/input_log.hpp"

struct GLFWwindow;

namespace quill::ui {
class App;
}

namespace quill::ui::chrome {
// Puts the window on its monitor or back to its old place when the record's
// full-screen state changed since the last call.
void sync_window_full_screen(App& app, GLFWwindow* window);
}  // namespace quill::ui::chrome

namespace quill::ui::input {
// Adds this frame's arrow presses to `offset` (screen points): 10 with Shift,
// else 1, each arrow at most once; presses with Ctrl or Super don't count.
// The presses used are consumed, so the page view doesn't scroll on them.
void arrow_nudge(shell::InputLog& input, std::array<float, 2>& offset);
}  // namespace quill::ui::input
