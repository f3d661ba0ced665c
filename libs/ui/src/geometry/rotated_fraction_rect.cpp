#include "ui/geometry/rotated_fraction_rect.hpp"

#include <algorithm>
#include <utility>

namespace quill::ui::geometry {

Rect rotated_fraction_rect(const std::optional<Rect>& fractions, const Rect& shown, int rotation, const Rect& fallback) {
  if (!fractions) return fallback;
  auto turn = [&](float x, float y) -> std::pair<float, float> {
    switch (rotation) {
      case 90: return {1 - y, x};
      case 180: return {1 - x, 1 - y};
      case 270: return {y, 1 - x};
      default: return {x, y};
    }
  };
  const float w = shown[2] - shown[0], h = shown[3] - shown[1];
  auto [ax, ay] = turn((*fractions)[0], (*fractions)[1]);
  auto [bx, by] = turn((*fractions)[2], (*fractions)[3]);
  return {shown[0] + std::min(ax, bx) * w, shown[1] + std::min(ay, by) * h, shown[0] + std::max(ax, bx) * w,
          shown[1] + std::max(ay, by) * h};
}

}  // namespace quill::ui::geometry
