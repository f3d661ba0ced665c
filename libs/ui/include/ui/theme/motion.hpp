#pragma once
// The interface's own animation timings. ImGui animates nothing itself, so
// the program's transitions read these; reduced motion sets them to none.

namespace quill::ui::theme {

struct Motion {
  float animation_time = 1.0f / 12.0f;  // seconds of a widget transition
  float scroll_min = 0.1f;              // seconds an animated scroll takes, at least
  float scroll_max = 0.3f;              // and at most
  float scroll_speed = 1000.0f;         // points per second; infinite jumps at once
  friend bool operator==(const Motion&, const Motion&) = default;
};

}  // namespace quill::ui::theme
