#pragma once
// Pointer movements of the last tenth of a second, behind kinetic scrolling.
// Plain value.

#include <vector>

namespace quill::ui::view {

struct ScrollSample {
  double time = 0;  // seconds of the frame clock
  float dx = 0, dy = 0;
};

struct ScrollSamples {
  std::vector<ScrollSample> samples;  // oldest first

  // A movement at `time`; the same time as the newest sample adds to it.
  void push(double time, float dx, float dy);
};

}  // namespace quill::ui::view
