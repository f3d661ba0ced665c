#pragma once
// Keys that no widget consumed become commands and tool changes: the command
// table's shortcuts (most modifiers first, so Ctrl+Shift+Z wins over Ctrl+Z)
// and the tool letters with the Space-held hand tool. Interface thread only.

#include <optional>
#include <string_view>
#include <vector>

#include <engine/command_table.hpp>

#include "ui/shell/input_log.hpp"

namespace quill::ui {
class App;
}

namespace quill::ui::shell {

// The GLFW key for a table key name ("O", "3", "[", ",", "Tab"); none when unknown.
std::optional<int> glfw_key_for(std::string_view name);

// The records with a shortcut, sorted stably by their modifier count, most first.
const std::vector<const engine::CommandSpec*>& shortcut_order();

// Consumes the first unconsumed press of the shortcut's key with exactly its
// modifiers (the primary modifier and Control are both Ctrl here; Alt never
// matches). True when one was consumed.
bool consume_shortcut(InputLog& log, const engine::Shortcut& shortcut);

// The keyboard step of the frame.
void keyboard_commands_step(App& app, InputLog& log, bool text_field_focused, bool popup_open = false);

}  // namespace quill::ui::shell
