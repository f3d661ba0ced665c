#pragma once
// Every interface edit as one engine step, and undo and redo, with the
// status texts and the tab refresh that follow. Interface thread only.

#include <cstdint>
#include <optional>
#include <string>

#include <engine/edit_label.hpp>
#include <engine/edit_op.hpp>

namespace quill::ui {
class App;
}

namespace quill::ui::editing {

// Applies the edit to the active tab's document (false without one) or to
// the given document, refreshes the tabs that show it and selects what the
// edit produced; "{label} failed: {e}" on failure. True when applied.
bool apply_edit(App& app, engine::EditOp op);
bool apply_edit(App& app, std::uint64_t document_id, engine::EditOp op);
// The display text of a history label.
std::string label_text(const engine::EditLabel& label);
// Undoes or redoes the active tab's newest step: "Undid {label}" or
// "Redid {label}", and the whole tab starts again from the document.
bool undo(App& app);
bool redo(App& app);
// After any change of the document's revision: every tab showing it takes
// the new pages; the view keeps its place, the caches start empty.
void reset_tabs_of(App& app, std::uint64_t document_id);

}  // namespace quill::ui::editing
