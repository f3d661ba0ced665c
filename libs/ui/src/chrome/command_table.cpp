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

std::string menu_shortcut_text(const CommandSpec& command) {
  if (command.id == "edit.copy") return shortcut_text("C", false);
  if (!command.shortcut) return {};
  return shortcut_text(command.shortcut->key, command.shortcut->shift);
}

}  // namespace quill::ui::commands
