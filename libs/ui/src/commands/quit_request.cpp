// The quit asked for from outside the window (the control channel): only a
// window without unsaved changes closes; otherwise the user is asked.
#include "ui/app.hpp"

namespace quill::ui {

bool App::has_unsaved_tabs() const {
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (tab_has_unsaved_changes(i)) return true;
  return false;
}

void App::drop_recovery_snapshots() {
  if (!has_unsaved_tabs()) remove_own_snapshots();
}

bool App::request_quit() {
  begin_closing_session();
  if (!has_unsaved_tabs()) {
    drop_recovery_snapshots();
    quitting = true;
    close_window_requested = true;
    return true;
  }
  // The save-changes prompt then walks the unsaved tabs one by one.
  quit_prompt = true;
  pending_close = PendingClose{std::nullopt, true};
  if (repaint_handle) repaint_handle->request_repaint();
  return false;
}

void App::abandon_quit() {
  pending_close.reset();
  quit_prompt = false;
  window_closing = false;
  closing_session.reset();
}

}  // namespace quill::ui
