#pragma once
// The view bar's zoom menu and its page-display section. Drawn inside an open
// popup; they return the command id a click chose and close the popup then.
// Interface thread only.

#include <optional>
#include <string>

#include "ui/tabs/doc_tab.hpp"

namespace quill::ui {
class App;
}

namespace quill::ui::chrome {

std::optional<std::string> zoom_menu(DocTab& tab);
std::optional<std::string> page_display_menu(const DocTab& tab);

// "Actual size": zoom 1 about the centre of the view (the origin when the view is empty).
void actual_size(DocTab& tab);
// "Zoom to page level": the whole page, scrolled to the current page's top.
void zoom_to_page_level(DocTab& tab);

// The least of the command table the view bar needs: page display and fit
// commands on the active tab; other ids go to the application's handler.
// False when nothing ran the id.
bool run_view_command(App& app, const std::string& id);

}  // namespace quill::ui::chrome
