#pragma once
// A headless ImGui context for chrome tests: frames run without a window,
// with the pointer placed by the test.

#include <functional>

#include <imgui.h>

namespace quill::ui::testing {

class HeadlessFrames {
 public:
  explicit HeadlessFrames(float width = 800, float height = 600) {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(width, height);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~HeadlessFrames() { ImGui::DestroyContext(context_); }
  HeadlessFrames(const HeadlessFrames&) = delete;
  HeadlessFrames& operator=(const HeadlessFrames&) = delete;

  ImGuiContext* context() const { return context_; }

  // One frame with the pointer at (x, y), the left button down or up.
  void frame(float x, float y, bool down, const std::function<void()>& draw) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = ImVec2(x, y);
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    draw();
    ImGui::Render();
  }
  // A press and release at (x, y): three frames (hover, press, release).
  void click(float x, float y, const std::function<void()>& draw) {
    frame(x, y, false, draw);
    frame(x, y, true, draw);
    frame(x, y, false, draw);
  }

 private:
  ImGuiContext* context_ = nullptr;
};

}  // namespace quill::ui::testing
