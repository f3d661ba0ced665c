#pragma once
// The command records the menus are built from: menu, identifier, English
// label, shortcut and enable class. Until the full command table exists this
// holds the records of the menu bar's menus. Pure data and functions.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quill::ui {
class App;
}

namespace quill::ui::commands {

// Enable classes: 0x03 always; 0x12 and 0x13 need a step to undo or redo;
// every other class needs an open document.
inline constexpr std::uint8_t kAlwaysEnabled = 0x03;
inline constexpr std::uint8_t kNeedsUndo = 0x12;
inline constexpr std::uint8_t kNeedsRedo = 0x13;

struct CommandSpec {
  std::string_view menu;  // empty: in no menu
  std::string_view id;
  std::string_view label;
  std::string_view key;   // empty: no shortcut
  bool shift = false;
  std::uint8_t enable_class = kAlwaysEnabled;
};

std::span<const CommandSpec> command_table();
const CommandSpec* find_command(std::string_view id);

// "Ctrl" [+ "Shift"] + key; empty without a key. "Ctrl" and "Shift" are
// words of the "key" context.
std::string shortcut_text(std::string_view key, bool shift);
// The text shown beside a command in a menu ("edit.copy" shows Ctrl+C).
std::string menu_shortcut_text(const CommandSpec& command);
bool command_enabled(const App& app, const CommandSpec& command);

}  // namespace quill::ui::commands
