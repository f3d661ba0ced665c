#pragma once
// The scroll-speed setting applied to the wheel events of a frame, before
// the toolkit and the views see them. Interface thread only.

#include <cstdint>

#include "ui/shell/input_log.hpp"

namespace quill::ui::shell {

// The toolkit's and the views' own distance per wheel line, which Ctrl+wheel keeps.
inline constexpr float kDefaultPointsPerLine = 40.0f;

// "slow" 50, "normal" 100, "fast" 200 points per wheel line (speed 0, 1, 2).
float points_per_wheel_line(int scroll_speed);

// GLFW reports every wheel turn in lines: plain turns are stretched to the
// setting's distance, Ctrl+wheel turns (zooming) keep the default 40 points.
void apply_wheel_speed(InputLog& log, int scroll_speed);

// Whether the frame holds dropped files (the frame then asks for another).
bool has_dropped_files(const InputLog& log);

}  // namespace quill::ui::shell
