#pragma once
// Rectangle tests shared by the parts of the content walk.

#include <cmath>
#include <span>

#include <content/matrix.hpp>

#include "redact/limits.hpp"

namespace quill::redact {

// A strictly positive overlap on both axes; a coordinate of `box` that is
// not a number is replaced by the mark's.
inline bool overlaps(const content::Rect& box, const content::Rect& mark) {
  auto pick = [](double value, double other) { return std::isnan(value) ? other : value; };
  const double x0 = std::fmax(pick(box[0], mark[0]), mark[0]);
  const double x1 = std::fmin(pick(box[2], mark[2]), mark[2]);
  const double y0 = std::fmax(pick(box[1], mark[1]), mark[1]);
  const double y1 = std::fmin(pick(box[3], mark[3]), mark[3]);
  return x0 < x1 && y0 < y1;
}

inline bool overlaps_any(std::span<const content::Rect> marks, const content::Rect& box) {
  for (const auto& mark : marks)
    if (overlaps(box, mark)) return true;
  return false;
}

}  // namespace quill::redact
