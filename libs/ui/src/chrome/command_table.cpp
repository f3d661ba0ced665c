#include "ui/chrome/command_table.hpp"

#include "ui/i18n/text.hpp"

namespace quill::ui::commands {

std::string shortcut_text(std::string_view key, bool shift) {
  if (key.empty()) return {};
  std::string text = i18n::tr("Ctrl") + "+";
  if (shift) text += i18n::tr("Shift") + "+";
  text += key;
  return text;
}

std::string shortcut_text(const engine::Shortcut& shortcut) {
  if (shortcut.key.empty()) return {};
  std::string text;
  if (shortcut.command || shortcut.ctrl) text += i18n::tr("Ctrl") + "+";
  if (shortcut.shift) text += i18n::tr("Shift") + "+";
  text += shortcut.key;
  return text;
}

std::string menu_shortcut_text(const engine::CommandSpec& command) {
  // Copying is handled by the text views themselves; the menu still names its key.
  if (command.id == "edit.copy") return shortcut_text("C", false);
  return command.shortcut ? shortcut_text(*command.shortcut) : std::string();
}

}  // namespace quill::ui::commands
