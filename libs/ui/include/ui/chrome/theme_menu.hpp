#pragma once
// The "Display theme" submenu of the View menu and the commands behind it.
// Interface thread only.

#include <array>
#include <string_view>

#include "ui/app.hpp"

namespace quill::ui::chrome {

struct ThemeChoice {
  std::string_view label;
  std::string_view command;
  Theme value;
};

inline constexpr std::array<ThemeChoice, 3> kThemeChoices{{
    {"Use system setting", "view.theme.system", Theme::System},
    {"Light gray", "view.theme.light", Theme::Light},
    {"Dark gray", "view.theme.dark", Theme::Dark},
}};

// Draws the submenu's items inside the open submenu and acts on this frame's
// clicks: a theme runs its command, "Appearance settings…" opens Preferences.
void theme_menu(App& app);

// A radio-button row; true when it was clicked.
bool radio_item(std::string_view label, bool selected);

}  // namespace quill::ui::chrome
