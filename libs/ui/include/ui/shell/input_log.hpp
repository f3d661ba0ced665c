#pragma once
// The ordered input events of one frame.
//
// ImGui 1.86 keeps only per-frame input state; the interface also needs the
// events in order (presses with click counts, wheel steps, keys that can be
// consumed, clipboard commands, dropped files). The platform layer appends
// here, the raw-input hook may inject, and apply_to_imgui feeds ImGui.
// Interface thread only.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

struct ImGuiIO;

namespace quill::ui::shell {

enum Modifiers : std::uint8_t { kShift = 1, kCtrl = 2, kAlt = 4, kSuper = 8 };

struct PointerMoved {
  float x = 0, y = 0;
};
struct PointerButton {
  float x = 0, y = 0;
  int button = 0;  // 0 left, 1 right, 2 middle
  bool pressed = false;
  std::uint8_t modifiers = 0;
  int click_count = 1;
};
struct Wheel {
  float dx = 0, dy = 0;  // in lines; GLFW 3.3 knows no other unit
  std::uint8_t modifiers = 0;
};
struct Key {
  int key = 0;  // GLFW key code
  bool pressed = false;
  bool repeat = false;
  std::uint8_t modifiers = 0;
};
struct Text {
  char32_t codepoint = 0;
};
struct Copy {};
struct Cut {};
struct Paste {
  std::string text;
};
struct FilesDropped {
  std::vector<std::string> paths;
};
struct PointerLeft {};

using InputEvent = std::variant<PointerMoved, PointerButton, Wheel, Key, Text, Copy, Cut, Paste, FilesDropped, PointerLeft>;

struct LoggedEvent {
  InputEvent event;
  bool consumed = false;
};

class InputLog {
 public:
  void push(InputEvent event) { events_.push_back({std::move(event), false}); }
  std::vector<LoggedEvent>& events() { return events_; }
  const std::vector<LoggedEvent>& events() const { return events_; }
  bool empty() const { return events_.empty(); }
  void clear() { events_.clear(); }

 private:
  std::vector<LoggedEvent> events_;
};

// Pointer and keyboard state that outlives a frame.
struct InputState {
  float pointer_x = -1e30f, pointer_y = -1e30f;
  bool buttons[5] = {};
  bool keys[512] = {};
  std::uint8_t modifiers = 0;
};

// Applies the log in order to `state` and to ImGui's per-frame input. A
// button pressed and released within one frame stays down for this frame and
// its release is left in `carry` for the next, so no click is lost.
void apply_to_imgui(const InputLog& log, InputState& state, ImGuiIO& io, InputLog& carry);

// Maps ImGui's named keys to GLFW key codes (ImGui 1.86 KeyMap).
void install_key_map(ImGuiIO& io);

}  // namespace quill::ui::shell
