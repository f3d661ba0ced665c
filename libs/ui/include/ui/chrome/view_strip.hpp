#pragma once
// The strip of view controls beside the document view: zoom, page display,
// rotation, fit, the zoom field, page and history steps, the page count and
// the page field. Interface thread only.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "ui/tabs/doc_tab.hpp"
#include "ui/widgets/row_highlight.hpp"

namespace quill::ui::chrome {

inline constexpr float kStripWidth = 48;

struct ViewStripContext {
  DocTab& tab;
  std::optional<std::string>& chosen_command;  // the page display menu's choice this frame
  theme::Rgba8 border_colour;
  theme::Rgba8 secondary_text_colour;
  theme::Rgba8 field_colour;
  std::size_t page_count = 0;
  std::span<const std::string> page_labels;  // one per page, empty when none
};

// Draws the strip from the bottom of the current drawing area up.
void view_strip(ViewStripContext& context);

// The zoom field's text: the whole percentage, ties to even ("12%" for 0.125).
std::string zoom_field_text(float zoom);
// The count label: "4/120" when the current page's label differs from its
// number and fits `available` (measured by `width_of`), else "120".
std::string page_count_text(std::uint32_t current_page, std::size_t page_count,
                            std::span<const std::string> labels, float available,
                            float (*width_of)(const std::string&));
// "Previous view" (false) or "Next view" (true): one entry between the histories.
void view_history_step(DocTab& tab, bool forward);
void rotate_view_clockwise(DocTab& tab);
void toggle_fit(DocTab& tab);

}  // namespace quill::ui::chrome

namespace quill::ui {
class App;
}

namespace quill::ui::chrome {
// The right-hand panel's strip for the active tab, and the command chosen in
// its page display menu run afterwards. Draws nothing without an active tab.
void right_panel_strip(App& app);
}  // namespace quill::ui::chrome
