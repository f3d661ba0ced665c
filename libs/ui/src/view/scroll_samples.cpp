#include "ui/view/scroll_samples.hpp"

#include <algorithm>
#include <cmath>

namespace quill::ui::view {

void ScrollSamples::push(double time, float dx, float dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  if (!samples.empty() && samples.back().time == time) {
    samples.back().dx += dx;
    samples.back().dy += dy;
  } else {
    samples.push_back({time, dx, dy});
  }
  std::erase_if(samples, [&](const ScrollSample& s) { return time - s.time > 0.1; });
}

}  // namespace quill::ui::view
