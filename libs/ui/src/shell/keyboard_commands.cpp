#include "ui/shell/keyboard_commands.hpp"

#include <algorithm>

#include <GLFW/glfw3.h>

#include "ui/app.hpp"
#include "ui/commands/command_runner.hpp"
#include "ui/shell/view_keys.hpp"

namespace quill::ui::shell {
namespace {

int modifier_count(const engine::Shortcut& s) { return int(s.command) + int(s.shift) + int(s.ctrl); }

bool plus_key(std::string_view name) { return name == "+" || name == "Plus"; }
bool minus_key(std::string_view name) { return name == "-" || name == "\u2212" || name == "Minus"; }

}  // namespace

std::optional<int> glfw_key_for(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'A' && c <= 'Z') return GLFW_KEY_A + (c - 'A');
    if (c >= 'a' && c <= 'z') return GLFW_KEY_A + (c - 'a');
    if (c >= '0' && c <= '9') return GLFW_KEY_0 + (c - '0');
    switch (c) {
      case '[': return GLFW_KEY_LEFT_BRACKET;
      case ']': return GLFW_KEY_RIGHT_BRACKET;
      case ',': return GLFW_KEY_COMMA;
      case '.': return GLFW_KEY_PERIOD;
      case '/': return GLFW_KEY_SLASH;
      case ';': return GLFW_KEY_SEMICOLON;
      case '=': return GLFW_KEY_EQUAL;
      default: break;
    }
  }
  if (plus_key(name)) return GLFW_KEY_EQUAL;
  if (minus_key(name)) return GLFW_KEY_MINUS;
  if (name == "Tab") return GLFW_KEY_TAB;
  if (name == "Escape") return GLFW_KEY_ESCAPE;
  if (name == "Enter") return GLFW_KEY_ENTER;
  if (name == "Space") return GLFW_KEY_SPACE;
  if (name == "Delete") return GLFW_KEY_DELETE;
  if (name == "Home") return GLFW_KEY_HOME;
  if (name == "End") return GLFW_KEY_END;
  if (name == "PageUp") return GLFW_KEY_PAGE_UP;
  if (name == "PageDown") return GLFW_KEY_PAGE_DOWN;
  if (name.size() >= 2 && name[0] == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 25) return GLFW_KEY_F1 + n - 1;
  }
  return std::nullopt;
}

const std::vector<const engine::CommandSpec*>& shortcut_order() {
  static const std::vector<const engine::CommandSpec*> order = [] {
    std::vector<const engine::CommandSpec*> out;
    for (const engine::CommandSpec& spec : engine::command_table())
      if (spec.shortcut) out.push_back(&spec);
    std::ranges::stable_sort(out, [](const auto* a, const auto* b) {
      return modifier_count(*a->shortcut) > modifier_count(*b->shortcut);
    });
    return out;
  }();
  return order;
}

bool consume_shortcut(InputLog& log, const engine::Shortcut& shortcut) {
  const auto key = glfw_key_for(shortcut.key);
  if (!key) return false;
  const bool plus = plus_key(shortcut.key), minus = minus_key(shortcut.key);
  std::uint8_t wanted = 0;
  if (shortcut.command || shortcut.ctrl) wanted |= kCtrl;
  if (shortcut.shift) wanted |= kShift;
  for (LoggedEvent& logged : log.events()) {
    const auto* k = std::get_if<Key>(&logged.event);
    if (!k || logged.consumed || !k->pressed) continue;
    std::uint8_t mods = k->modifiers & (kCtrl | kShift | kAlt);
    bool key_matches = k->key == *key;
    // Plus is Shift+Equal on the main keys, or the keypad's own key.
    if (plus || minus) {
      key_matches = key_matches || k->key == (plus ? GLFW_KEY_KP_ADD : GLFW_KEY_KP_SUBTRACT);
      if (plus && !shortcut.shift) mods &= static_cast<std::uint8_t>(~kShift);
    }
    if (key_matches && mods == wanted) {
      logged.consumed = true;
      return true;
    }
  }
  return false;
}

void keyboard_commands_step(App& app, InputLog& log, bool text_field_focused, bool popup_open) {
  // Space held or released in this frame, for the temporary hand tool.
  for (const LoggedEvent& logged : log.events()) {
    if (const auto* k = std::get_if<Key>(&logged.event); k && k->key == GLFW_KEY_SPACE && !k->repeat)
      app.space_held = k->pressed;
  }
  if (app.modal_open()) return;

  for (const engine::CommandSpec* spec : shortcut_order()) {
    if ((spec->id == "view.next_view" || spec->id == "view.previous_view") && !commands::command_enabled(app, *spec))
      continue;  // their keys stay free for other handlers
    if (text_field_focused && !spec->active_in_text_fields) continue;
    if (consume_shortcut(log, *spec->shortcut)) commands::run_command_guarded(app, spec->id);
  }

  // The active tab's view keys.
  if (app.active_tab && *app.active_tab < app.tabs.size()) {
    ViewKeyFocus focus;
    focus.other_widget_focused = text_field_focused;
    focus.popup_open = popup_open;
    focus.full_screen = app.full_screen;
    for (const LoggedEvent& logged : log.events()) {
      if (const auto* k = std::get_if<Key>(&logged.event)) focus.ctrl_held = focus.ctrl_held || (k->modifiers & kCtrl);
    }
    handle_view_keys(app.tabs[*app.active_tab], log, static_cast<int>(app.scroll_speed), focus);
  }

  // Tool keys: only without a focused text field and without modifiers.
  if (text_field_focused) return;
  if (app.held_tool && !app.space_held) {
    if (app.quick_tool.kind == QuickToolKind::Hand) app.quick_tool = *app.held_tool;
    app.held_tool.reset();
  }
  for (LoggedEvent& logged : log.events()) {
    const auto* k = std::get_if<Key>(&logged.event);
    if (!k || logged.consumed || !k->pressed || (k->modifiers & (kCtrl | kAlt | kSuper | kShift))) continue;
    if (k->key == GLFW_KEY_V || k->key == GLFW_KEY_H) {
      logged.consumed = true;
      app.quick_tool = QuickTool{k->key == GLFW_KEY_V ? QuickToolKind::Select : QuickToolKind::Hand};
      app.held_tool.reset();
    }
  }
  if (app.space_held && !app.held_tool) {
    app.held_tool = app.quick_tool;
    if (app.quick_tool.kind != QuickToolKind::Hand) app.quick_tool = QuickTool{QuickToolKind::Hand};
  }
}

}  // namespace quill::ui::shell
