#include "annot/smooth_ink.hpp"

namespace quill::annot {

std::vector<InkSegment> smooth_ink_points(const std::vector<Point>& p) {
  std::vector<InkSegment> segments;
  const std::size_t n = p.size();
  if (n < 2) return segments;
  segments.reserve(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Point& prev = p[i == 0 ? 0 : i - 1];
    const Point& next2 = p[i + 2 < n ? i + 2 : n - 1];
    segments.push_back({{p[i].x + (p[i + 1].x - prev.x) / 6, p[i].y + (p[i + 1].y - prev.y) / 6},
                        {p[i + 1].x - (next2.x - p[i].x) / 6, p[i + 1].y - (next2.y - p[i].y) / 6},
                        p[i + 1]});
  }
  return segments;
}

}  // namespace quill::annot
