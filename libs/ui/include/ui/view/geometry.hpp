#pragma once
// Rectangles and quarter turns shared by the document view's layout, zoom and
// page painting. Plain values and pure functions.

#include <cstdint>

namespace quill::ui::view {

// Points of the window (or of the page area's content), y downwards.
struct Rect {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  float width() const { return max_x - min_x; }
  float height() const { return max_y - min_y; }
  // Edges included.
  bool contains(float x, float y) const { return x >= min_x && x <= max_x && y >= min_y && y <= max_y; }
  bool intersects(const Rect& o) const {
    return !(max_y < o.min_y || min_x > o.max_x || min_y > o.max_y || max_x < o.min_x);
  }
  Rect translated(float dx, float dy) const { return {min_x + dx, min_y + dy, max_x + dx, max_y + dy}; }
  Rect expanded(float d) const { return {min_x - d, min_y - d, max_x + d, max_y + d}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
  float x = 0, y = 0;
};

// 0, 90, 180 or 270; any other value counts as 0.
int quarter_turn(int degrees);

// (u, v) of the unit square turned clockwise by a quarter turn.
Point turn_unit(Point p, int degrees);
// The inverse of turn_unit.
Point unturn_unit(Point p, int degrees);

}  // namespace quill::ui::view
