#pragma once
// Turning pages with the wheel when one page or spread is shown: a mouse notch
// turns at once, a touchpad swipe turns after 40 points and only once per
// gesture. Plain state of one tab; interface thread only.

#include <cstdint>
#include <limits>

namespace quill::ui::view {

enum class WheelUnit : std::uint8_t { Points = 0, Lines = 1, Pages = 2 };
enum class WheelPhase : std::uint8_t { Start = 0, Move = 1, End = 2, Cancel = 3 };

inline constexpr std::uint8_t kFlipBack = 0;
inline constexpr std::uint8_t kFlipForward = 1;
inline constexpr std::uint8_t kFlipNone = 2;
inline constexpr std::uint8_t kFlipStateFresh = 2;

inline constexpr double kFlipFreshAfter = 1.0;        // seconds without events
inline constexpr double kFlipWindow = 0.15;           // since the last move
inline constexpr double kFlipChainGap = 0.1;          // between two gestures
inline constexpr double kFlipPointGap = 0.02;
inline constexpr float kFlipPointDelta = 8.0f;
inline constexpr float kFlipAccumulation = 40.0f;

struct WheelFlip {
  bool gesture_open = false;
  double end_time = 0;
  double last_event = -std::numeric_limits<double>::infinity();
  double last_move = -std::numeric_limits<double>::infinity();
  float accumulation = 0;
  bool blocked = false;
  std::uint8_t last_direction = kFlipNone;
  std::uint8_t state = kFlipStateFresh;
};

// One wheel event; returns kFlipBack, kFlipForward or kFlipNone. `allowed`
// says whether a page may turn now; `mark` blocks the rest of the gesture
// once it was refused (a scrolled page reaching its edge mid-swipe).
std::uint8_t wheel_flip(WheelFlip& flip, WheelUnit unit, float delta_y, WheelPhase phase, double time, bool allowed,
                        bool mark);

}  // namespace quill::ui::view
