#include "ui/view/wheel_flip.hpp"

#include <algorithm>
#include <cmath>

namespace quill::ui::view {

namespace {

void reset_accumulation(WheelFlip& f) {
  f.accumulation = 0;
  f.blocked = false;
  f.last_direction = kFlipNone;
}

}  // namespace

std::uint8_t wheel_flip(WheelFlip& f, WheelUnit unit, float delta_y, WheelPhase phase, double time, bool allowed,
                        bool mark) {
  if (!std::isfinite(time)) return kFlipNone;
  const double gap = time - f.last_event;
  f.last_event = time;
  if (gap > kFlipFreshAfter) f.state = kFlipStateFresh;

  switch (phase) {
    case WheelPhase::End:
    case WheelPhase::Cancel:
      f.gesture_open = f.state == 0;
      f.end_time = time;
      f.state = kFlipStateFresh;
      return kFlipNone;
    case WheelPhase::Start:
      if (!f.gesture_open) {
        f.state = 0;
        reset_accumulation(f);
      } else if (time - f.end_time <= kFlipChainGap) {
        f.state = 1;
      } else {
        f.state = 0;
        reset_accumulation(f);
      }
      f.gesture_open = false;
      return kFlipNone;
    case WheelPhase::Move:
      break;
  }

  if (!std::isfinite(delta_y) || delta_y == 0) return kFlipNone;
  const std::uint8_t direction = delta_y < 0 ? kFlipForward : kFlipBack;

  if (f.state == kFlipStateFresh && time - f.last_move > kFlipWindow) {
    bool flip = false;
    switch (unit) {
      case WheelUnit::Pages: flip = true; break;
      case WheelUnit::Lines: flip = std::fabs(delta_y) >= 1; break;
      case WheelUnit::Points: flip = std::fabs(delta_y) >= kFlipPointDelta && gap >= kFlipPointGap; break;
    }
    // A notch that turns leaves the last move time alone, so the next notch
    // in the same fresh state turns again.
    if (flip) {
      if (!allowed) return kFlipNone;
      reset_accumulation(f);
      f.last_direction = direction;
      return direction;
    }
    if (gap > kFlipWindow) reset_accumulation(f);
  }
  f.last_move = time;

  if (!allowed) {
    f.accumulation = 0;
    f.blocked = f.blocked || mark;
    return kFlipNone;
  }
  if (f.blocked) return kFlipNone;
  if (f.last_direction != kFlipNone && direction == f.last_direction) return kFlipNone;
  float d = delta_y;
  if (unit != WheelUnit::Points) d *= kFlipAccumulation;
  f.accumulation += std::clamp(d, -kFlipAccumulation, kFlipAccumulation);
  if (std::fabs(f.accumulation) < kFlipAccumulation) return kFlipNone;
  f.accumulation = 0;
  f.last_direction = direction;
  return direction;
}

}  // namespace quill::ui::view
