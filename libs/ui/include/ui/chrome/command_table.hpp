#pragma once
// The command records the menus are built from: the program's one command
// table, and the shortcut texts the menus show beside them. Pure data and
// functions.

#include <span>
#include <string>
#include <string_view>

#include <engine/command_table.hpp>

namespace quill::ui {
class App;
}

namespace quill::ui::commands {

using CommandSpec = engine::CommandSpec;

inline std::span<const CommandSpec> command_table() { return engine::command_table(); }
inline const CommandSpec* find_command(std::string_view id) { return engine::find_command(id); }

// "Ctrl" [+ "Shift"] + key; empty without a key. "Ctrl" and "Shift" are
// words of the "key" context.
std::string shortcut_text(std::string_view key, bool shift);
// The text shown beside a command in a menu ("edit.copy" shows Ctrl+C).
std::string menu_shortcut_text(const CommandSpec& command);
// Whether the command can run now (the command runner's rule).
bool command_enabled(const App& app, const CommandSpec& command);

}  // namespace quill::ui::commands
