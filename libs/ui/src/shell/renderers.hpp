#pragma once
// The two renderers' constructors, for the shell.

#include <expected>
#include <memory>
#include <string>

#include <vector>

#include "platform/display_devices.hpp"
#include "ui/shell/renderer.hpp"

struct GLFWwindow;

namespace quill::ui::shell {

// Extended by the shell: called before ImGui::NewFrame.
class WindowRenderer : public Renderer {
 public:
  virtual void new_frame() {}
};

// The window must have a current OpenGL 3.3 core context.
std::expected<std::unique_ptr<WindowRenderer>, std::string> create_gl_renderer(GLFWwindow* window);
// The window must have been created with GLFW_NO_API.
std::expected<std::unique_ptr<WindowRenderer>, std::string> create_vulkan_renderer(
    GLFWwindow* window, const std::vector<platform::DisplayDevice>& displays = {});

}  // namespace quill::ui::shell
