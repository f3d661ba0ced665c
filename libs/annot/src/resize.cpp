#include "annot/resize.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "annot/comment_rect.hpp"
#include "annot/edit_frame.hpp"
#include "annot/limits.hpp"
#include "annot/redraw.hpp"
#include "annot/vocabulary.hpp"

namespace quill::annot {

namespace {

bool usable(double value) { return std::isfinite(value) && std::abs(value) < max_coordinate; }

AnnotError too_small() { return AnnotError::invalid("invalid rectangle (too small)"); }

using Stroke = std::vector<Point>;

// The /Rect when it holds exactly four numbers, normalised.
std::optional<Box> old_rect(const cos::Document& document, const cos::Dictionary& dict) {
  const cos::Object* rect = dict.get("Rect");
  if (rect == nullptr) return std::nullopt;
  const cos::ObjectPtr resolved = document.resolve(*rect);
  if (!resolved->is_array()) return std::nullopt;
  std::vector<double> values;
  for (const cos::Object& n : *resolved->as_array())
    if (const auto v = document.resolve(n)->as_number()) values.push_back(*v);
  if (values.size() != 4) return std::nullopt;
  return normalised(Box{values[0], values[1], values[2], values[3]});
}

double mapped(double v, double from_low, double from_high, double to_low, double to_high) {
  if (from_high > from_low) return (v - from_low) / (from_high - from_low) * (to_high - to_low) + to_low;
  return (to_low + to_high) / 2;
}

std::expected<void, AnnotError> scale_drawing(cos::Document& document, cos::ObjectId id, const Box& rect,
                                              const EditMeta& meta) {
  cos::Dictionary saved = annotation_dict(document, id.number);
  std::vector<Stroke> strokes = ink_strokes(document, saved);
  constexpr double inf = std::numeric_limits<double>::infinity();
  Box points{inf, inf, -inf, -inf};
  for (const Stroke& stroke : strokes)
    for (const Point& p : stroke)
      points = {std::min(points[0], p.x), std::min(points[1], p.y), std::max(points[2], p.x), std::max(points[3], p.y)};
  if (points[0] > points[2]) return std::unexpected(AnnotError::invalid("the drawing has no strokes"));
  const Box old = old_rect(document, saved).value_or(points);
  const Box box = normalised(rect);
  const Box inner{box[0] + std::max(points[0] - old[0], 0.0), box[1] + std::max(points[1] - old[1], 0.0),
                  box[2] - std::max(old[2] - points[2], 0.0), box[3] - std::max(old[3] - points[3], 0.0)};
  if (!std::ranges::all_of(box, usable) || box[2] - box[0] < 1 || box[3] - box[1] < 1 || inner[2] < inner[0] ||
      inner[3] < inner[1])
    return std::unexpected(too_small());
  for (Stroke& stroke : strokes)
    for (Point& p : stroke)
      p = {mapped(p.x, points[0], points[2], inner[0], inner[2]), mapped(p.y, points[1], points[3], inner[1], inner[3])};
  if (auto written = write_ink(document, id, strokes, box, meta); !written) return written;
  return refresh_appearance_or_restore(document, id, std::move(saved));
}

}  // namespace

std::expected<void, AnnotError> resize_comment(cos::Document& document, std::uint64_t page_index,
                                               std::uint64_t comment_index, const Box& rect, const EditMeta& meta) {
  auto at = locate_comment(document, page_index, comment_index);
  if (!at) return std::unexpected(at.error());
  if (auto unlocked = refuse_locked(document, at->annotation); !unlocked) return unlocked;
  const std::string subtype =
      name_text(annotation_dict(document, at->annotation.number).get_name("Subtype").value_or(""));
  if (subtype == "Ink") return scale_drawing(document, at->annotation, rect, meta);
  if (subtype == "Stamp") {
    const Box box = normalised(rect);
    if (!std::ranges::all_of(box, usable) || !(box[0] < box[2]) || !(box[1] < box[3]))
      return std::unexpected(too_small());
    return write_rect(document, at->annotation, box, meta);
  }
  if (subtype == "Square" || subtype == "Circle" || subtype == "FreeText")
    return set_comment_rect(document, at->annotation, rect, meta, RefreshMode::Checked);
  return std::unexpected(AnnotError::invalid(fmt::format("{} comments can't be resized", subtype)));
}

}  // namespace quill::annot
