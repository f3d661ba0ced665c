#include "annot/erase_ink.hpp"

#include <algorithm>
#include <cmath>

#include "annot/deletion.hpp"
#include "annot/edit_frame.hpp"
#include "annot/limits.hpp"
#include "annot/redraw.hpp"

namespace quill::annot {

namespace {

using Stroke = std::vector<Point>;

bool usable(double value) { return std::isfinite(value) && std::abs(value) < max_coordinate; }

Stroke dense(const Stroke& stroke, double step) {
  Stroke out;
  if (stroke.empty()) return out;
  for (std::size_t i = 0; i + 1 < stroke.size(); ++i) {
    const Point a = stroke[i], b = stroke[i + 1];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double wanted = std::ceil(length / step);
    const int k = std::isfinite(wanted) ? static_cast<int>(std::clamp(wanted, 1.0, double(max_erase_substeps))) : 1;
    for (int j = 0; j < k; ++j) {
      const double t = double(j) / k;
      out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  }
  out.push_back(stroke.back());
  return out;
}

double distance_to_segment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = 0;
  if (length2 > 0) t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double distance_to_path(Point p, const std::vector<Point>& path) {
  if (path.size() == 1) return std::hypot(p.x - path[0].x, p.y - path[0].y);
  double nearest = INFINITY;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) nearest = std::min(nearest, distance_to_segment(p, path[i], path[i + 1]));
  return nearest;
}

// The padding around the remaining points: half the border and one point.
double padding(const cos::Dictionary& dict) {
  if (const cos::Object* bs = dict.get("BS"))
    if (const cos::Dictionary* style = bs->dictionary_or_stream_dict())
      if (const cos::Object* w = style->get("W"); w && w->as_number()) return *w->as_number() / 2 + 1;
  return 1.5;
}

}  // namespace

std::expected<bool, AnnotError> erase_ink(cos::Document& document, std::uint64_t page_index,
                                          std::uint64_t comment_index, const std::vector<Point>& path, double size,
                                          const EditMeta& meta) {
  auto at = locate_comment(document, page_index, comment_index);
  if (!at) return std::unexpected(at.error());
  if (auto unlocked = refuse_locked(document, at->annotation); !unlocked) return std::unexpected(unlocked.error());
  const cos::Dictionary dict = annotation_dict(document, at->annotation.number);
  if (dict.get_name("Subtype") != std::optional<std::string_view>("Ink"))
    return std::unexpected(AnnotError::invalid("only drawings can be erased"));
  if (path.empty() || !std::isfinite(size) || size <= 0 ||
      !std::ranges::all_of(path, [](const Point& p) { return usable(p.x) && usable(p.y); }))
    return std::unexpected(AnnotError::invalid("invalid eraser path"));

  bool erased = false;
  std::vector<Stroke> kept;
  for (const Stroke& stroke : ink_strokes(document, dict)) {
    Stroke run;
    for (const Point& p : dense(stroke, size / 2)) {
      if (distance_to_path(p, path) <= size) {
        erased = true;
        if (run.size() >= 2) kept.push_back(std::move(run));
        run.clear();
      } else {
        run.push_back(p);
      }
    }
    if (run.size() >= 2) kept.push_back(std::move(run));
  }
  if (!erased) return false;
  if (kept.empty()) {
    if (auto deleted = delete_comment(document, page_index, comment_index); !deleted)
      return std::unexpected(deleted.error());
    return true;
  }
  Box box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const Stroke& stroke : kept)
    for (const Point& p : stroke)
      box = {std::min(box[0], p.x), std::min(box[1], p.y), std::max(box[2], p.x), std::max(box[3], p.y)};
  const double o = padding(dict);
  if (auto written = write_ink(document, at->annotation, kept, {box[0] - o, box[1] - o, box[2] + o, box[3] + o}, meta);
      !written)
    return std::unexpected(written.error());
  if (auto drawn = refresh_appearance(document, at->annotation); !drawn) return std::unexpected(drawn.error());
  return true;
}

}  // namespace quill::annot
