#pragma once
// The actions this module runs for command identifiers: file opening, undo
// and redo, revert, the page commands and the page clipboard, bookmarks.
// Interface thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include <engine/command_table.hpp>

namespace quill::ui {
class App;
}

namespace quill::ui::commands {

// The result when one of these actions answers the command; none when the
// command is someone else's.
std::optional<bool> run_action(App& app, const engine::CommandSpec& spec, const std::vector<std::uint64_t>& pages);

}  // namespace quill::ui::commands

namespace quill::ui::editing {

// Throws away every change since the last save of the active document.
void revert_document(App& app);

}  // namespace quill::ui::editing
