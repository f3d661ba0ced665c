// The frame's raw input before the toolkit sees it. The scroll-speed setting
// needs no rewriting of wheel events here: the view multiplies wheel lines by
// the setting's step itself, and Ctrl+wheel zooms by notches, so it keeps the
// usual speed. GLFW already moves the pointer to a drop position, so no cursor
// read is needed; a drop only asks for another frame.
#include "ui/app.hpp"
#include "ui/control/executor.hpp"
#include "ui/shell/dropped_files.hpp"

namespace quill::ui {

void App::raw_input_hook(shell::InputLog& input) {
  control::input_hook(*this, input, repaint_handle);
  if (shell::has_dropped_files(input) && repaint_handle) repaint_handle->request_repaint();
}

}  // namespace quill::ui
