#pragma once
// The shortcut texts the menus show beside the command records of the
// engine's command table. Display text only: keys are handled elsewhere.

#include <string>
#include <string_view>

#include <engine/command_table.hpp>

namespace quill::ui::commands {

// "Ctrl" [+ "Shift"] + key; empty without a key. "Ctrl" and "Shift" are
// words of the "key" context.
std::string shortcut_text(std::string_view key, bool shift);
// The same for a record's shortcut: "Ctrl" when the command or the control
// modifier is set.
std::string shortcut_text(const engine::Shortcut& shortcut);
// The text shown beside a command in a menu ("edit.copy" shows Ctrl+C).
std::string menu_shortcut_text(const engine::CommandSpec& command);

}  // namespace quill::ui::commands
