#pragma once
// Running a command by its identifier: every caller (menus, palette, tool
// rail, panels, shortcuts, the control channel) goes through here. The
// lookup, the refusal of planned tools, the Open-first road for document
// tools on the Home screen, the enablement rules with their refusal texts,
// and the guard that turns an internal failure into a status message.
//
// Threads: interface thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <engine/command_table.hpp>

namespace quill::ui {
class App;
}

namespace quill::ui::commands {

// Runs the command or explains why it can't.
void invoke_command(App& app, std::string_view id);
// Whether the command can run now.
bool command_enabled(const App& app, const engine::CommandSpec& spec);
// Runs dispatch_command and contains any internal failure; the dispatch
// result, or true after a failure was reported.
bool run_command_guarded(App& app, std::string_view id);
// True when the command ran; false when the id is not a command, the
// command is disabled (the refusal is shown) or no action answers it.
bool dispatch_command(App& app, std::string_view id);

// The English refusal for a disabled command, before translation; empty
// when the status line says nothing (conditions of the interface alone).
std::string refusal_text(const App& app, const engine::CommandSpec& spec);

// The active tab's selected pages in ascending order, else its current
// page; none without a document tab.
std::vector<std::uint64_t> target_pages(const App& app);

// "`{command}` {when}" for an id that is not a command.
std::string unavailable_text(std::string_view id);

// File > Open: a multi-selection Open dialog whose files are opened.
void show_open_dialog(App& app);

}  // namespace quill::ui::commands
