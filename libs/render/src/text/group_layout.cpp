#include "render/group_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/float_narrowing.hpp"
#include "render/line_assembly.hpp"
#include "render/page_text.hpp"
#include "render/text_order.hpp"

namespace quill::render {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Minimum and maximum that pass over NaN.
double low(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
double high(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

// A glyph measured in the frame of direction (c, s): its start and end edge
// positions along it and its extent across it.
struct Measure {
  double start;  // the nearer of the two edges
  double length;
  double lo;
  double hi;
};

Measure measure(const TextGlyph& g, double c, double s) {
  const auto along = [&](const Point2& p) { return p[0] * c + p[1] * s; };
  const auto across = [&](const Point2& p) { return p[1] * c - p[0] * s; };
  const double start = (along(g.quad[0]) + along(g.quad[3])) / 2;
  const double end = (along(g.quad[1]) + along(g.quad[2])) / 2;
  const double first = low(start, end);
  const double last = high(start, end);
  double lo = infinity;
  double hi = -infinity;
  for (const Point2& p : g.quad) {
    lo = low(lo, across(p));
    hi = high(hi, across(p));
  }
  return {first, last - first, lo, hi};
}

}  // namespace

GroupLayout build_group_layout(std::span<const TextGlyph> glyphs, std::span<const std::size_t> indices,
                               std::span<const Rect> frame_boxes, std::optional<std::uint8_t> quadrant) {
  GroupLayout layout;
  layout.quadrant = quadrant;
  layout.top = std::numeric_limits<float>::infinity();
  std::vector<TextWord> records;
  std::vector<std::size_t> named;  // the page glyph index of each record
  records.reserve(indices.size());
  named.reserve(indices.size());
  for (std::size_t k = 0; k < indices.size() && k < frame_boxes.size(); ++k) {
    const std::size_t i = indices[k];
    if (i >= glyphs.size()) continue;
    const TextGlyph& g = glyphs[i];
    if (!std::isnan(g.bounds[1])) layout.top = std::min(layout.top, g.bounds[1]);
    records.push_back(TextWord{g.text, frame_boxes[k], g.quad, g.direction_f32});
    named.push_back(i);
  }
  TextLayout assembled = assemble_text_layout(records);
  layout.order.reserve(assembled.order.size());
  for (std::size_t p : assembled.order) layout.order.push_back(named[p]);
  layout.word_line = std::move(assembled.word_line);
  layout.space_before = std::move(assembled.space_before);
  return layout;
}

void layout_glyph_group(std::span<const TextGlyph> glyphs, const SpecialGroup& group, std::vector<GroupLayout>& out) {
  std::vector<Rect> boxes;
  const std::vector<std::size_t>& indices =
      std::holds_alternative<CurvedRun>(group) ? std::get<CurvedRun>(group).glyphs : std::get<DirectionGroup>(group).glyphs;
  boxes.reserve(indices.size());
  if (const auto* direction = std::get_if<DirectionGroup>(&group)) {
    const double c = direction->direction[0];
    const double s = direction->direction[1];
    for (std::size_t i : indices) {
      const Measure m = measure(glyphs[i], c, s);
      boxes.push_back(Rect{narrow_to_float(m.start), narrow_to_float(m.lo),
                           narrow_to_float(m.start + m.length), narrow_to_float(m.hi)});
    }
  } else {
    // Each glyph is measured in its own frame and placed after the previous
    // glyph as measured in the previous glyph's frame.
    double advance = 0;
    double offset = 0;
    double previous_c = 1;
    double previous_s = 0;
    Measure previous{0, 0, 0, 0};
    for (std::size_t k = 0; k < indices.size(); ++k) {
      const TextGlyph& g = glyphs[indices[k]];
      if (k > 0) {
        const Measure seen = measure(g, previous_c, previous_s);
        advance += seen.start - previous.start;
        offset += ((seen.lo + seen.hi) - (previous.lo + previous.hi)) / 2;
      }
      const double c = g.direction[0];
      const double s = g.direction[1];
      const Measure own = measure(g, c, s);
      const double half = (own.hi - own.lo) / 2;
      boxes.push_back(Rect{narrow_to_float(advance), narrow_to_float(offset - half),
                           narrow_to_float(advance + own.length), narrow_to_float(offset + half)});
      previous_c = c;
      previous_s = s;
      previous = own;
    }
  }
  out.push_back(build_group_layout(glyphs, indices, boxes, std::nullopt));
}

Rect quadrant_frame_box(const Rect& b, std::uint8_t quadrant, float width, float height) {
  switch (quadrant) {
    case 1: return {b[1], width - b[2], b[3], width - b[0]};
    case 2: return {width - b[2], height - b[3], width - b[0], height - b[1]};
    case 3: return {height - b[3], b[0], height - b[1], b[2]};
    default: return b;
  }
}

QuadrantGroups::QuadrantGroups(std::span<const TextGlyph> glyphs, float width, float height,
                               std::array<std::vector<std::size_t>, 4> lists)
    : glyphs_(glyphs), width_(width), height_(height), lists_(std::move(lists)) {}

std::optional<GroupLayout> QuadrantGroups::next() {
  while (passed_ < 4) {
    const std::uint8_t code = passed_++;
    const std::vector<std::size_t>& list = lists_[code];
    if (list.empty()) continue;
    std::vector<Rect> boxes;
    boxes.reserve(list.size());
    for (std::size_t i : list) {
      boxes.push_back(i < glyphs_.size() ? quadrant_frame_box(glyphs_[i].bounds, code, width_, height_) : Rect{});
    }
    return build_group_layout(glyphs_, list, boxes, code);
  }
  return std::nullopt;
}

std::vector<GroupLayout> layout_quadrant_groups(std::span<const TextGlyph> glyphs, float width, float height,
                                                std::array<std::vector<std::size_t>, 4> lists) {
  std::vector<GroupLayout> layouts;
  QuadrantGroups groups(glyphs, width, height, std::move(lists));
  while (auto layout = groups.next()) layouts.push_back(std::move(*layout));
  std::stable_sort(layouts.begin(), layouts.end(),
                   [](const GroupLayout& a, const GroupLayout& b) { return total_less(a.top, b.top); });
  return layouts;
}

}  // namespace quill::render
