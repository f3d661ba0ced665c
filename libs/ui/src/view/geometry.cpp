#include "ui/view/geometry.hpp"

namespace quill::ui::view {

int quarter_turn(int degrees) {
  switch (degrees) {
    case 90: case 180: case 270: return degrees;
    default: return 0;
  }
}

Point turn_unit(Point p, int degrees) {
  switch (quarter_turn(degrees)) {
    case 90: return {1 - p.y, p.x};
    case 180: return {1 - p.x, 1 - p.y};
    case 270: return {p.y, 1 - p.x};
    default: return p;
  }
}

Point unturn_unit(Point p, int degrees) {
  switch (quarter_turn(degrees)) {
    case 90: return {p.y, 1 - p.x};
    case 180: return {1 - p.x, 1 - p.y};
    case 270: return {1 - p.y, p.x};
    default: return p;
  }
}

}  // namespace quill::ui::view
