#pragma once
// The menu bar (File, Edit, Pages, View, Help) and the menus it opens, built
// from the command records. Interface thread only.

#include <string>
#include <string_view>
#include <vector>

#include "ui/app.hpp"
#include "ui/widgets/row_highlight.hpp"

namespace quill::ui::chrome {

// One item of a command menu as it is shown.
struct MenuItemModel {
  std::string id;
  std::string label;     // translated
  std::string shortcut;  // empty: none
  bool enabled = true;
  bool submenu = false;  // "Open Recent"
};

// The items of a command menu ("File", "Edit", "Pages", "View", "Help").
std::vector<MenuItemModel> command_menu_items(const App& app, std::string_view menu);

// Draws a command menu's items in the open menu; a click runs the command
// and closes the menu.
void command_menu(App& app, std::string_view menu);
// One radio row per side panel; a click makes that panel the one shown.
void side_panel_menu(App& app);
// The View menu's body: zoom, rotation, page navigation, page display, the
// View commands, "Display theme" and "Side panels".
void view_menu(App& app, theme::Rgba8 section_colour);
// The bar inside the main menu bar.
void menu_bar(App& app, theme::Rgba8 section_colour);

}  // namespace quill::ui::chrome
