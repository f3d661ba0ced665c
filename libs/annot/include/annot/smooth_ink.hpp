#pragma once
// Smoothing a hand-drawn stroke: ink comments and drawn signatures pass
// their points through the same Catmull-Rom curve.

#include <vector>

#include "annot/numbers.hpp"

namespace quill::annot {

// One cubic Bezier segment: two control points and the end point; it starts
// where the previous one ended.
struct InkSegment {
  Point control1;
  Point control2;
  Point end;
  friend bool operator==(const InkSegment&, const InkSegment&) = default;
};

// Catmull-Rom with factor 1/6, ends clamped: n points give n - 1 segments;
// segment i has the controls Pi + (Pi+1 - Pi-1)/6 and Pi+1 - (Pi+2 - Pi)/6,
// with P-1 taken as P0 and Pn as Pn-1. Fewer than two points give none.
std::vector<InkSegment> smooth_ink_points(const std::vector<Point>& points);

}  // namespace quill::annot
