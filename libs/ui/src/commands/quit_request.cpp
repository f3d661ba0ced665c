// The quit asked for from outside the window (the control channel): only a
// window without unsaved changes closes; otherwise the user is asked.
#include "ui/app.hpp"

namespace quill::ui {

namespace {

bool anything_unsaved(const App& app) {
  for (std::size_t i = 0; i < app.tabs.size(); ++i)
    if (app.tab_has_unsaved_changes(i)) return true;
  return false;
}

}  // namespace

void App::drop_recovery_snapshots() {
  if (!anything_unsaved(*this)) remove_own_snapshots();
}

bool App::request_quit() {
  if (!anything_unsaved(*this)) {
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

}  // namespace quill::ui
