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

// The overlap test of painted paths. A path that is a horizontal or
// vertical line has a flat box, which never overlaps anything strictly; on a
// flat axis the line must lie strictly between the mark's bounds instead, so
// a rule drawn across or inside a mark is judged like any other path.
inline bool path_overlaps(const content::Rect& box, const content::Rect& mark) {
  auto axis = [](double lo, double hi, double mark_lo, double mark_hi) {
    if (std::isnan(lo)) lo = mark_lo;
    if (std::isnan(hi)) hi = mark_hi;
    if (lo < hi) return std::fmax(lo, mark_lo) < std::fmin(hi, mark_hi);
    return mark_lo < lo && lo < mark_hi;
  };
  return axis(box[0], box[2], mark[0], mark[2]) && axis(box[1], box[3], mark[1], mark[3]);
}

inline bool path_overlaps_any(std::span<const content::Rect> marks, const content::Rect& box) {
  for (const auto& mark : marks)
    if (path_overlaps(box, mark)) return true;
  return false;
}

inline bool overlaps_any(std::span<const content::Rect> marks, const content::Rect& box) {
  for (const auto& mark : marks)
    if (overlaps(box, mark)) return true;
  return false;
}

}  // namespace quill::redact
