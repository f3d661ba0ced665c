#pragma once
// What the window shell asks of the application, and what it hands to the
// application creator. Interface thread only, except the repaint handle.

#include <array>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/shell/input_log.hpp"
#include "ui/shell/renderer.hpp"
#include "ui/shell/repaint.hpp"
#include "ui/shell/storage.hpp"

struct ImGuiContext;
struct GLFWwindow;

namespace quill::ui::shell {

// The frame's handle to the window: its ImGui context, its repaint handle and
// the viewport commands the hand-off drain uses.
struct FrameContext {
  ImGuiContext* imgui = nullptr;
  RepaintRef repaint;
  InputLog* input = nullptr;
  GLFWwindow* window = nullptr;  // none when headless
  double time = 0;               // seconds, ImGui::GetTime()
  // Screenshots: a picture of the frame being built, tagged; it arrives in
  // `screenshots` of a later frame. Absent when nothing can be read back.
  std::function<void(std::uint64_t tag)> request_screenshot;
  std::vector<std::pair<std::uint64_t, Image>> screenshots;

  void restore_window() const;  // leave the minimised state
  void focus_window() const;
  void request_attention() const;
};

struct CreationContext {
  RepaintRef repaint;
  Storage* storage = nullptr;  // absent without a data folder
  RendererInfo renderer;
  GLFWwindow* window = nullptr;
  Renderer* textures = nullptr;  // uploads of user textures; none when headless
};

class Application {
 public:
  virtual ~Application() = default;
  virtual void logic(FrameContext& frame) = 0;
  virtual void ui(FrameContext& frame) = 0;
  virtual void save(Storage& storage) = 0;
  virtual void on_exit() {}
  virtual std::chrono::seconds auto_save_interval() const { return std::chrono::seconds(30); }
  // Straight RGBA, 0..1.
  virtual std::array<float, 4> clear_color() const { return {0, 0, 0, 1}; }
  virtual bool persist_interface_memory() const { return true; }
  virtual void raw_input_hook(InputLog& input) {}
  // The window's close button; false keeps the window open.
  virtual bool close_requested() { return true; }
};

using AppCreator = std::function<std::expected<std::unique_ptr<Application>, std::string>(CreationContext&)>;

}  // namespace quill::ui::shell
