#pragma once
// Scrolling in the interface's sense: "scroll by d" moves the content by d,
// positive towards the start; ImGui's offsets grow towards the end. Also the
// three scroll-bar states as window flags. Interface thread, inside a window.

#include <imgui.h>

namespace quill::ui::gfx {

enum class Bars { Hidden, WhenNeeded, Always };

ImGuiWindowFlags bar_flags(Bars bars);

// Moves the current window's content by (dx, dy) without animation; ImGui
// applies it when the window begins next.
void scroll_by(float dx, float dy);

}  // namespace quill::ui::gfx
