// Quitting never loses unsaved changes: Ctrl+Q and the window's close button
// both go through the quit prompt when a tab has unsaved changes.
#include <GLFW/glfw3.h>

#include "ui/app.hpp"
#include "ui/shell/quit_keys.hpp"

namespace quill::ui {

namespace {

bool quit_prompt_showing(const App& app) { return app.pending_close && app.pending_close->quit; }

}  // namespace

bool App::close_requested() {
  if (quitting || !has_unsaved_tabs()) {
    if (!quitting) begin_closing_session();
    remove_own_snapshots();
    return true;
  }
  // The close is cancelled by the shell; the prompt asks instead.
  request_quit();
  return false;
}

void App::quit_step(shell::FrameContext& frame) {
  if (!frame.input) return;
  for (shell::LoggedEvent& logged : frame.input->events()) {
    auto* key = std::get_if<shell::Key>(&logged.event);
    if (!key || logged.consumed) continue;
    if (quit_prompt_showing(*this) && active_dialog.kind == 0 && !password_prompt) {
      const shell::QuitPromptStep step = shell::quit_prompt_key(*key, quit_prompt_focus);
      if (!step.handled) continue;
      logged.consumed = true;
      quit_prompt_focus = step.focus;
      if (!step.choice) continue;
      quit_prompt_focus = shell::kQuitFocusSave;
      switch (*step.choice) {
        case shell::QuitChoice::DontSave: answer_close_prompt(CloseAnswer::Discard); break;
        case shell::QuitChoice::Save: answer_close_prompt(CloseAnswer::Save); break;
        case shell::QuitChoice::Cancel: abandon_quit(); break;
      }
      continue;
    }
    if (shell::is_quit_shortcut(*key)) {
      logged.consumed = true;
      request_quit();
    }
  }
  unsaved_flag->store(has_unsaved_tabs());
}

}  // namespace quill::ui
