#pragma once
// The window's own rules over the dock layout: the document view stays
// docked, alone in its tab group, never stacked, closed, moved or floated;
// a closed panel is remembered so it comes back where it was. Every
// function works on the layout it is given and changes it only when the
// whole change passed the checks. Interface thread only.
#include <optional>
#include <string>
#include <string_view>
#include <expected>

#include "ui/dock/layout.hpp"

namespace quill::ui {
struct App;
}

namespace quill::ui::docking {

using Outcome = std::optional<std::string>;  // nullopt: success, else the refusal text

// Tools 272 points on the left, the document view, the side panel host 330 points on the right.
DockLayout default_state();
Outcome check_state(const DockLayout& state);
Outcome apply_operation(DockLayout& state, const DockOperation& operation);
Outcome set_panel_open(DockLayout& state, PanelId panel, bool open);
// Exact, case-sensitive: "canvas", "tools" or "inspector".
std::expected<PanelId, std::string> parse_panel_id(std::string_view text);
std::string_view panel_name(PanelId panel);

// "right" when the tools panel sits (or, closed, would come back) on the right of the window.
bool tools_on_right(const DockLayout& state);

// Puts the tools panel beside the document view (or right of the side panel
// host); a closed tools panel stays closed and only its remembered place moves.
Outcome set_tools_side(DockLayout& state, bool right);

// Makes the window's panels follow a layout and stores it as the window's layout.
void install(App& app, DockLayout state);

}  // namespace quill::ui::docking
