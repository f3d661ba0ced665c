#include "ui/shell/wheel_speed.hpp"

namespace quill::ui::shell {

float points_per_wheel_line(int scroll_speed) {
  return scroll_speed <= 0 ? 50.0f : scroll_speed == 1 ? 100.0f : 200.0f;
}

void apply_wheel_speed(InputLog& log, int scroll_speed) {
  const float factor = points_per_wheel_line(scroll_speed) / kDefaultPointsPerLine;
  for (LoggedEvent& logged : log.events()) {
    auto* wheel = std::get_if<Wheel>(&logged.event);
    if (!wheel || (wheel->modifiers & kCtrl)) continue;
    wheel->dx *= factor;
    wheel->dy *= factor;
  }
}

bool has_dropped_files(const InputLog& log) {
  for (const LoggedEvent& logged : log.events())
    if (std::holds_alternative<FilesDropped>(logged.event)) return true;
  return false;
}

}  // namespace quill::ui::shell
