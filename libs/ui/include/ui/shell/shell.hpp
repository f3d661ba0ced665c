#pragma once
// The window shell: a GLFW window with our own platform layer (ordered input
// log), an event-driven frame loop, the persistence file, and a renderer.
// Also a headless shell that runs the same frames without a window, for tests.
// Interface thread only.

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>
#include <string>

#include "platform/display_devices.hpp"
#include "ui/shell/application.hpp"

struct ImDrawData;

namespace quill::ui::shell {

struct WindowOptions {
  std::string title = "PDF Quillora";
  std::string app_id = "ai.talewright.brightfolio";
  int width = 1440, height = 920;           // points
  int min_width = 820, min_height = 520;    // points
  std::optional<std::filesystem::path> persistence_folder;
  RendererKind renderer = RendererKind::Vulkan;
  // The adapters that drive the displays; Vulkan prefers them (empty: its own order).
  std::vector<platform::DisplayDevice> display_devices;
  // The window icon as PNG bytes; one that can't be decoded is logged and left out.
  std::span<const std::uint8_t> icon_png;
};

struct ShellError {
  enum class Kind { RendererStart, WindowSystem, Creator };
  Kind kind = Kind::WindowSystem;
  std::string message;
};

// Creates the window and the renderer, calls the creator once, runs frames
// until the window closes, saves and returns.
std::expected<void, ShellError> run_window(const WindowOptions& options, const AppCreator& creator);

class HeadlessShell {
 public:
  HeadlessShell(float width, float height, float pixels_per_point = 1.0f);
  ~HeadlessShell();
  HeadlessShell(const HeadlessShell&) = delete;
  HeadlessShell& operator=(const HeadlessShell&) = delete;

  // Calls the creator with no window and an OpenGL-less renderer description.
  std::expected<void, std::string> start(const AppCreator& creator, Storage* storage = nullptr,
                                         RendererInfo renderer = {});
  // One frame with the events queued in input().
  void frame(double delta_seconds = 1.0 / 60.0);
  InputLog& input() { return pending_; }
  Application& app() { return *app_; }
  ImDrawData* draw_data();
  RepaintRef repaint() { return repaint_; }
  ImGuiContext* imgui() { return imgui_; }
  // Tests: the picture a requested screenshot reads back (none: no screenshots).
  std::function<std::optional<Image>()> screenshot_source;

 private:
  ImGuiContext* imgui_ = nullptr;
  float width_, height_, ppp_;
  RepaintRef repaint_ = std::make_shared<RepaintHandle>();
  std::unique_ptr<Application> app_;
  InputLog pending_, carry_;
  InputState state_;
  double time_ = 0;
  std::vector<std::uint64_t> screenshot_tags_;
  std::vector<std::pair<std::uint64_t, Image>> screenshots_;
};

}  // namespace quill::ui::shell
