#pragma once
// Every interface edit as one engine step, and undo and redo, with the
// status texts and the tab refresh that follow. Interface thread only.

#include <cstdint>
#include <optional>

#include <engine/edit_op.hpp>

namespace quill::ui {
class App;
}

namespace quill::ui::editing {

// Applies the edit to the document and refreshes the tabs that show it;
// "{label} failed: {e}" on failure. True when the edit was applied.
bool apply_edit(App& app, std::uint64_t document_id, engine::EditOp op);
// Undoes or redoes the active tab's newest step: "Undid {label}" or
// "Redid {label}", and the whole tab starts again from the document.
bool undo(App& app);
bool redo(App& app);
// After any change of the document's revision: every tab showing it takes
// the new pages; the view keeps its place, the caches start empty.
void reset_tabs_of(App& app, std::uint64_t document_id);

}  // namespace quill::ui::editing
