// The frame's raw input before the toolkit sees it: the wheel at the user's
// scroll speed, and another frame while dropped files are handled. GLFW
// already moves the pointer to the drop position, so no cursor read is needed.
#include "ui/app.hpp"
#include "ui/shell/wheel_speed.hpp"

namespace quill::ui {

void App::raw_input_hook(shell::InputLog& input) {
  shell::apply_wheel_speed(input, static_cast<int>(scroll_speed));
  if (shell::has_dropped_files(input) && repaint_handle) repaint_handle->request_repaint();
}

}  // namespace quill::ui
