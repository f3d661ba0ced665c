#pragma once
// The look of the whole interface: the palette of the light or dark theme and
// the matching ImGui style. Interface thread only.

#include <string_view>

#include <imgui.h>

#include "ui/widgets/row_highlight.hpp"

namespace quill::ui::theme {

// How long the pointer rests on a widget before its tooltip shows.
inline constexpr float kTooltipDelay = 0.35f;

// The twenty colours of the light or the dark theme, radius 6.
Palette palette_for(bool dark);

// Stores the palette for the context and installs the matching style. What is
// drawn after the call uses the new look.
void apply_visuals(ImGuiContext* context, bool dark);

// A tooltip for the last item, once the pointer has rested on it long enough.
void delayed_tooltip(std::string_view text);

// The pointing hand while the pointer is over an interactive widget; called
// once at the end of a frame.
void hand_cursor_over_widgets();

}  // namespace quill::ui::theme
