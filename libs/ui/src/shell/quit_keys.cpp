#include "ui/shell/quit_keys.hpp"

#include <GLFW/glfw3.h>

namespace quill::ui::shell {
namespace {

QuitChoice choice_at(int focus) {
  switch (focus) {
    case kQuitFocusDontSave: return QuitChoice::DontSave;
    case kQuitFocusCancel: return QuitChoice::Cancel;
    default: return QuitChoice::Save;
  }
}

}  // namespace

bool is_quit_shortcut(const Key& key) {
  return key.pressed && key.key == GLFW_KEY_Q && (key.modifiers & kCtrl) && !(key.modifiers & (kAlt | kShift));
}

QuitPromptStep quit_prompt_key(const Key& key, int focus) {
  QuitPromptStep step{false, focus, std::nullopt};
  if (!key.pressed) return step;
  const bool ctrl = key.modifiers & kCtrl, alt = key.modifiers & kAlt, shift = key.modifiers & kShift;
  step.handled = true;
  switch (key.key) {
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
    case GLFW_KEY_SPACE: step.choice = choice_at(focus); break;
    case GLFW_KEY_ESCAPE: step.choice = QuitChoice::Cancel; break;
    case GLFW_KEY_D:
      if (ctrl || alt) step.choice = QuitChoice::DontSave;
      else step.handled = false;
      break;
    case GLFW_KEY_N:
      if (alt) step.choice = QuitChoice::DontSave;
      else step.handled = false;
      break;
    case GLFW_KEY_TAB: step.focus = shift ? (focus + 2) % 3 : (focus + 1) % 3; break;
    case GLFW_KEY_LEFT:
    case GLFW_KEY_UP: step.focus = focus > kQuitFocusDontSave ? focus - 1 : focus; break;
    case GLFW_KEY_RIGHT:
    case GLFW_KEY_DOWN: step.focus = focus < kQuitFocusSave ? focus + 1 : focus; break;
    default: step.handled = false;
  }
  return step;
}

}  // namespace quill::ui::shell
