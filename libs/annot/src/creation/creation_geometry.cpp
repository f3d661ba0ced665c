#include "annot/creation_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "annot/limits.hpp"

namespace quill::annot {

namespace {

std::unexpected<AnnotError> refuse(std::string_view what) {
  return std::unexpected(AnnotError::invalid("invalid " + std::string(what)));
}

bool usable_point(const Point& p) { return usable_number(p.x) && usable_number(p.y); }
bool usable_box(const Box& b) { return std::all_of(b.begin(), b.end(), usable_number); }

Box normalised(const Box& b) {
  return {std::min(b[0], b[2]), std::min(b[1], b[3]), std::max(b[0], b[2]), std::max(b[1], b[3])};
}

Box bbox(const std::vector<Point>& points) {
  Box box = {points[0].x, points[0].y, points[0].x, points[0].y};
  for (const Point& p : points) {
    box = {std::min(box[0], p.x), std::min(box[1], p.y), std::max(box[2], p.x), std::max(box[3], p.y)};
  }
  return box;
}

Box padded(const Box& b, double p) { return {b[0] - p, b[1] - p, b[2] + p, b[3] + p}; }

std::expected<Box, AnnotError> sized_box(const Box& box, std::string_view what) {
  if (!usable_box(box)) return refuse(what);
  const Box b = normalised(box);
  if (!(b[2] - b[0] >= 1) || !(b[3] - b[1] >= 1)) return refuse(what);
  return b;
}

std::expected<Box, AnnotError> quads_box(const std::vector<Quad>& quads) {
  constexpr std::string_view what = "text area (no quadrilaterals)";
  if (quads.empty()) return refuse(what);
  std::vector<Point> corners;
  for (const Quad& q : quads) {
    if (!std::all_of(q.begin(), q.end(), usable_number)) return refuse(what);
    for (std::size_t i = 0; i < 8; i += 2) corners.push_back({q[i], q[i + 1]});
  }
  return bbox(corners);
}

std::expected<Box, AnnotError> drawing_box(const std::vector<std::vector<Point>>& strokes, double half) {
  constexpr std::string_view what = "drawing (no points)";
  std::vector<Point> all;
  for (const auto& stroke : strokes) {
    for (const Point& p : stroke) {
      if (!usable_point(p)) return refuse(what);
      all.push_back(p);
    }
  }
  if (all.empty()) return refuse(what);
  for (const auto& p : strokes) {
    const std::size_t n = p.size();
    if (n < 3) continue;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const Point& prev = p[i == 0 ? 0 : i - 1];
      const Point& next2 = p[i + 2 < n ? i + 2 : n - 1];
      all.push_back({p[i].x + (p[i + 1].x - prev.x) / 6, p[i].y + (p[i + 1].y - prev.y) / 6});
      all.push_back({p[i + 1].x - (next2.x - p[i].x) / 6, p[i + 1].y - (next2.y - p[i].y) / 6});
    }
  }
  return padded(bbox(all), half + 1);
}

}  // namespace

bool usable_number(double v) { return std::isfinite(v) && std::fabs(v) < max_coordinate; }

std::expected<Box, AnnotError> creation_rect(const CommentKind& kind, double border_width) {
  const double w = std::max(border_width, 0.0);
  const double h = w / 2;
  const double ending_pad = 3 * w + 6;
  return std::visit(
      [&](const auto& k) -> std::expected<Box, AnnotError> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, kinds::Note> || std::is_same_v<K, kinds::FileAttachment>) {
          if (!usable_point(k.position)) return refuse("position");
          return Box{k.position.x, k.position.y - 20, k.position.x + 20, k.position.y};
        } else if constexpr (std::is_same_v<K, kinds::TextMarkup> || std::is_same_v<K, kinds::Redaction>) {
          return quads_box(k.quads);
        } else if constexpr (std::is_same_v<K, kinds::Rectangle> || std::is_same_v<K, kinds::Oval> ||
                             std::is_same_v<K, kinds::FillSignMark> || std::is_same_v<K, kinds::Stamp> ||
                             std::is_same_v<K, kinds::TypedSignature> || std::is_same_v<K, kinds::TextBox> ||
                             std::is_same_v<K, kinds::Typewriter>) {
          return sized_box(k.box, "rectangle (too small)");
        } else if constexpr (std::is_same_v<K, kinds::Picture>) {
          if (!usable_box(k.box)) return refuse("rectangle (empty)");
          const Box b = normalised(k.box);
          if (!(b[2] > b[0]) || !(b[3] > b[1])) return refuse("rectangle (empty)");
          return b;
        } else if constexpr (std::is_same_v<K, kinds::Caret>) {
          return sized_box(k.box, "caret");
        } else if constexpr (std::is_same_v<K, kinds::Line>) {
          if (!usable_point(k.start) || !usable_point(k.end)) return refuse("line (too short)");
          if (!(std::hypot(k.end.x - k.start.x, k.end.y - k.start.y) >= 1)) return refuse("line (too short)");
          const bool endings = k.start_ending != LineEnding::None || k.end_ending != LineEnding::None;
          return padded(bbox({k.start, k.end}), h + 1 + (endings ? ending_pad : 0));
        } else if constexpr (std::is_same_v<K, kinds::Pencil> || std::is_same_v<K, kinds::InkSignature>) {
          return drawing_box(k.strokes, h);
        } else if constexpr (std::is_same_v<K, kinds::Polygon>) {
          constexpr std::string_view what = "polygon (it needs three points)";
          if (k.points.size() < 3 || !std::all_of(k.points.begin(), k.points.end(), usable_point)) return refuse(what);
          const Box b = bbox(k.points);
          if (!(b[2] - b[0] >= 1) || !(b[3] - b[1] >= 1)) return refuse(what);
          return padded(b, h + 1 + (k.cloudy ? (1.5 * w + 6) * 1.5 : 0));
        } else if constexpr (std::is_same_v<K, kinds::PolyLine>) {
          constexpr std::string_view what = "connected lines (they need two points)";
          if (k.points.size() < 2 || !std::all_of(k.points.begin(), k.points.end(), usable_point)) return refuse(what);
          const Box b = bbox(k.points);
          if (!(std::max(b[2] - b[0], b[3] - b[1]) >= 1)) return refuse(what);
          const bool endings = k.start_ending != LineEnding::None || k.end_ending != LineEnding::None;
          return padded(b, h + 1 + (endings ? ending_pad : 0));
        } else {
          static_assert(std::is_same_v<K, kinds::Callout>);
          if (!usable_box(k.box) || !usable_point(k.knee) || !usable_point(k.tip)) return refuse("callout");
          const Box box = normalised(k.box);
          if (!(box[2] - box[0] >= 1) || !(box[3] - box[1] >= 1)) return refuse("callout");
          const Box line = padded(bbox({k.knee, k.tip}), h + ending_pad + 1);
          return Box{std::min(box[0], line[0]), std::min(box[1], line[1]), std::max(box[2], line[2]),
                     std::max(box[3], line[3])};
        }
      },
      kind);
}

}  // namespace quill::annot
