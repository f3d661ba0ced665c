#include "ui/chrome/commands.hpp"

#include <utility>

#include <fmt/format.h>

#include "platform/log.hpp"
#include "ui/chrome/theme_menu.hpp"
#include "ui/commands/command_runner.hpp"
#include "ui/chrome/tool_names.hpp"
#include "ui/chrome/zoom_menu.hpp"
#include "ui/theme/visuals.hpp"

namespace quill::ui {

bool App::effective_dark() const {
  switch (theme) {
    case Theme::Light: return false;
    case Theme::Dark: return true;
    case Theme::System: return system_dark.value_or(false);
  }
  return false;
}

void App::set_theme(Theme value) {
  theme = value;
  ImGuiContext* target = context ? context : ImGui::GetCurrentContext();
  if (!target) {
    visuals_dark.reset();  // the first frame applies it
    return;
  }
  visuals_dark = effective_dark();
  theme::apply_visuals(target, *visuals_dark);
}

}  // namespace quill::ui

namespace quill::ui::chrome {

bool run_known_command(App& app, const std::string& id) {
  for (const ThemeChoice& choice : kThemeChoices) {
    if (id == choice.command) {
      app.set_theme(choice.value);
      return true;
    }
  }
  if (id == "app.preferences") {
    app.active_dialog = DialogState{dialog_kind::Preferences, 0};
    return true;
  }
  if (id == "view.full_screen") {
    // The window follows on the next frame.
    app.set_full_screen(!app.full_screen);
    return true;
  }
  if (const auto code = comments::comment_tool_from_id(id)) {
    app.quick_tool = QuickTool{QuickToolKind::Comment, *code};
    app.last_comment_tool[comments::comment_tool_group(*code)] = *code;
    return true;
  }
  if (const auto code = fill_sign::tool_from_id(id)) {
    app.quick_tool = QuickTool{QuickToolKind::FillSign, *code};
    return true;
  }
  if (id == "file.clear_recent") {
    app.recent_files.clear();
    return true;
  }
  if (app.active_tab && (id == "file.save" || id == "file.save_as")) {
    app.save_tab(*app.active_tab, id == "file.save_as");
    return true;
  }
  if (app.active_tab && id == "file.close") {
    app.request_close_tab(*app.active_tab);
    return true;
  }
  if (app.active_tab && id == "edit.copy") {
    app.copy_selected_text(*app.active_tab);
    return true;
  }
  if (app.active_tab && (id == "view.next_tab" || id == "view.previous_tab") && !app.tabs.empty()) {
    const std::size_t n = app.tabs.size();
    app.active_tab = (*app.active_tab + (id == "view.next_tab" ? 1 : n - 1)) % n;
    return true;
  }
  if (id == "app.about" || id == "help.about") {
    app.active_dialog = DialogState{dialog_kind::About, 0};
    return true;
  }
  // The view commands fall back to the application's handler; this is that
  // handler, so they run without it here.
  auto handler = std::exchange(app.command_handler, nullptr);
  const bool ran = run_view_command(app, id);
  app.command_handler = std::move(handler);
  return ran;
}

void dispatch_command(App& app, const std::string& id) { commands::invoke_command(app, id); }

}  // namespace quill::ui::chrome
