#pragma once
// The document view of one tab, every frame: lays the pages out, zooms and
// scrolls them, runs the page drawing in the page area, and keeps the tab's
// view state. Interface thread only, inside an ImGui window; the view takes
// the remaining content region of that window.

#include <cstddef>

#include "ui/view/view_state.hpp"

namespace quill::ui {
class App;
}

namespace quill::ui::view {

inline constexpr const char* kNoPagesText = "This document has no pages.";

void document_view(App& app, std::size_t tab_index);

// The label shown instead of the page area for a document without pages.
void empty_document_notice();

// Frees the preview textures a dialog keeps in the tab.
void clear_texture_map(App& app, ViewState& view);

}  // namespace quill::ui::view
