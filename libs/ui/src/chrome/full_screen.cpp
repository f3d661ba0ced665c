#include "ui/chrome/full_screen.hpp"

#include <GLFW/glfw3.h>

#include "ui/app.hpp"

namespace quill::ui {

void App::set_full_screen(bool on) {
  if (on) {
    if (!full_screen) {
      full_screen_tool = quick_tool;
      quick_tool.kind = QuickToolKind::Select;
    }
  } else if (auto saved = std::exchange(full_screen_tool, std::nullopt)) {
    quick_tool = *saved;
  }
  full_screen = on;
  for (DocTab& tab : tabs) {
    auto& saved = tab.view.full_screen_saved;
    if (on) {
      if (saved) continue;  // entered before: keep the view from before the first entry
      saved = view::SavedView{tab.zoom, static_cast<std::uint8_t>(tab.zoom_kind), tab.two_page, tab.continuous,
                              tab.cover_page};
      tab.continuous = false;
      tab.zoom_kind = TabZoomKind::FitPage;
      tab.text_selection.reset();
      tab.scroll_request = ScrollRequest{tab.current_page, 0.0f};
    } else if (auto view = std::exchange(saved, std::nullopt)) {
      tab.two_page = view->two_up;
      tab.continuous = view->continuous;
      tab.cover_page = view->cover;
      tab.zoom_kind = static_cast<TabZoomKind>(view->zoom_mode);
      tab.zoom = view->zoom;
      tab.scroll_request = ScrollRequest{tab.current_page, 0.0f};
    }
  }
}

}  // namespace quill::ui

namespace quill::ui::chrome {

void sync_window_full_screen(App& app, GLFWwindow* window) {
  if (!window || app.window_full_screen == app.full_screen) return;
  app.window_full_screen = app.full_screen;
  if (app.full_screen) {
    auto& r = app.windowed_rect;
    glfwGetWindowPos(window, &r[0], &r[1]);
    glfwGetWindowSize(window, &r[2], &r[3]);
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (mode) glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
  } else {
    const auto& r = app.windowed_rect;
    glfwSetWindowMonitor(window, nullptr, r[0], r[1], r[2] > 0 ? r[2] : 1280, r[3] > 0 ? r[3] : 800, GLFW_DONT_CARE);
  }
}

}  // namespace quill::ui::chrome

namespace quill::ui::input {

namespace {

// Takes out the first waiting press of `key` with or without Shift; true when there was one.
bool take_press(shell::InputLog& input, int key, bool shift) {
  for (shell::LoggedEvent& logged : input.events()) {
    const auto* press = std::get_if<shell::Key>(&logged.event);
    if (!press || logged.consumed || !press->pressed || press->key != key) continue;
    if (press->modifiers & (shell::kCtrl | shell::kSuper)) continue;
    if (((press->modifiers & shell::kShift) != 0) != shift) continue;
    logged.consumed = true;
    return true;
  }
  return false;
}

}  // namespace

void arrow_nudge(shell::InputLog& input, std::array<float, 2>& offset) {
  struct Arrow {
    int key;
    int axis;
    float sign;
  };
  for (const Arrow& arrow : {Arrow{GLFW_KEY_LEFT, 0, -1}, Arrow{GLFW_KEY_RIGHT, 0, 1}, Arrow{GLFW_KEY_UP, 1, -1},
                             Arrow{GLFW_KEY_DOWN, 1, 1}}) {
    if (take_press(input, arrow.key, true)) offset[arrow.axis] += 10 * arrow.sign;
    else if (take_press(input, arrow.key, false)) offset[arrow.axis] += arrow.sign;
  }
}

}  // namespace quill::ui::input
