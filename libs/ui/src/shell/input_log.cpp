#include "ui/shell/input_log.hpp"

#include <cos/overloaded.hpp>

#include <GLFW/glfw3.h>
#include <imgui.h>

namespace quill::ui::shell {

void install_key_map(ImGuiIO& io) {
  io.KeyMap[ImGuiKey_Tab] = GLFW_KEY_TAB;
  io.KeyMap[ImGuiKey_LeftArrow] = GLFW_KEY_LEFT;
  io.KeyMap[ImGuiKey_RightArrow] = GLFW_KEY_RIGHT;
  io.KeyMap[ImGuiKey_UpArrow] = GLFW_KEY_UP;
  io.KeyMap[ImGuiKey_DownArrow] = GLFW_KEY_DOWN;
  io.KeyMap[ImGuiKey_PageUp] = GLFW_KEY_PAGE_UP;
  io.KeyMap[ImGuiKey_PageDown] = GLFW_KEY_PAGE_DOWN;
  io.KeyMap[ImGuiKey_Home] = GLFW_KEY_HOME;
  io.KeyMap[ImGuiKey_End] = GLFW_KEY_END;
  io.KeyMap[ImGuiKey_Insert] = GLFW_KEY_INSERT;
  io.KeyMap[ImGuiKey_Delete] = GLFW_KEY_DELETE;
  io.KeyMap[ImGuiKey_Backspace] = GLFW_KEY_BACKSPACE;
  io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
  io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
  io.KeyMap[ImGuiKey_Escape] = GLFW_KEY_ESCAPE;
  io.KeyMap[ImGuiKey_KeyPadEnter] = GLFW_KEY_KP_ENTER;
  io.KeyMap[ImGuiKey_A] = GLFW_KEY_A;
  io.KeyMap[ImGuiKey_C] = GLFW_KEY_C;
  io.KeyMap[ImGuiKey_V] = GLFW_KEY_V;
  io.KeyMap[ImGuiKey_X] = GLFW_KEY_X;
  io.KeyMap[ImGuiKey_Y] = GLFW_KEY_Y;
  io.KeyMap[ImGuiKey_Z] = GLFW_KEY_Z;
}

void apply_to_imgui(const InputLog& log, InputState& state, ImGuiIO& io, InputLog& carry) {
  bool pressed_this_frame[5] = {};
  bool key_pressed_this_frame[512] = {};
  bool deferring = false;
  for (const auto& logged : log.events()) {
    const InputEvent& event = logged.event;
    if (deferring) {
      carry.push(event);
      continue;
    }
    std::visit(Overloaded{
                   [&](const PointerMoved& e) {
                     state.pointer_x = e.x;
                     state.pointer_y = e.y;
                   },
                   [&](const PointerLeft&) { state.pointer_x = state.pointer_y = -1e30f; },
                   [&](const PointerButton& e) {
                     if (e.button < 0 || e.button >= 5) return;
                     state.pointer_x = e.x;
                     state.pointer_y = e.y;
                     state.modifiers = e.modifiers;
                     if (!e.pressed && pressed_this_frame[e.button]) {
                       // Keep the order: this release and everything after it go to the next frame.
                       deferring = true;
                       carry.push(event);
                       return;
                     }
                     if (e.pressed) pressed_this_frame[e.button] = true;
                     state.buttons[e.button] = e.pressed;
                   },
                   [&](const Wheel& e) {
                     if (logged.consumed) return;
                     io.MouseWheel += e.dy;
                     io.MouseWheelH += e.dx;
                   },
                   [&](const Key& e) {
                     if (e.key >= 0 && e.key < 512 && !e.pressed && key_pressed_this_frame[e.key]) {
                       // A press and its release in one frame: ImGui would never see the key down.
                       deferring = true;
                       carry.push(event);
                       return;
                     }
                     state.modifiers = e.modifiers;
                     if (e.key >= 0 && e.key < 512) {
                       if (e.pressed) key_pressed_this_frame[e.key] = true;
                       state.keys[e.key] = e.pressed;
                     }
                   },
                   [&](const Text& e) {
                     if (!logged.consumed) io.AddInputCharacter(static_cast<unsigned>(e.codepoint));
                   },
                   [](const Copy&) {},
                   [](const Cut&) {},
                   [](const Paste&) {},
                   [](const FilesDropped&) {},
               },
               event);
  }
  io.MousePos = ImVec2(state.pointer_x, state.pointer_y);
  for (int b = 0; b < 5; ++b) io.MouseDown[b] = state.buttons[b];
  for (int k = 0; k < 512; ++k) io.KeysDown[k] = state.keys[k];
  io.KeyShift = state.modifiers & kShift;
  io.KeyCtrl = state.modifiers & kCtrl;
  io.KeyAlt = state.modifiers & kAlt;
  io.KeySuper = state.modifiers & kSuper;
}

}  // namespace quill::ui::shell
