#pragma once
// The quit shortcut and the quit prompt's keyboard rules, as pure functions
// over one key event so they can be tested without a window.

#include <cstdint>
#include <optional>

#include "ui/shell/input_log.hpp"

namespace quill::ui::shell {

// Ctrl+Q counts only without Alt and without Shift.
bool is_quit_shortcut(const Key& key);

// The prompt's buttons, left to right; focus starts on Save.
enum class QuitChoice : std::uint8_t { DontSave = 0, Save = 1, Cancel = 2 };
inline constexpr int kQuitFocusDontSave = 0, kQuitFocusCancel = 1, kQuitFocusSave = 2;

struct QuitPromptStep {
  bool handled = false;  // the key belongs to the prompt and is consumed
  int focus = kQuitFocusSave;
  std::optional<QuitChoice> choice;
};

// Enter or Space press the focused button; Escape cancels; Ctrl+D, Alt+D and
// Alt+N don't save; Tab and Shift+Tab wrap; the arrows stop at the ends.
QuitPromptStep quit_prompt_key(const Key& key, int focus);

}  // namespace quill::ui::shell
