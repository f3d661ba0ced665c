// Text markup, redaction marks, ink and carets.

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "annot/smooth_ink.hpp"
#include "appearance_frame.hpp"

namespace quill::annot::detail {

namespace {

std::optional<std::vector<double>> quad_points(const cos::Dictionary& dict) {
  auto q = number_array(dict, "QuadPoints");
  if (!q || q->empty() || q->size() % 8 != 0) return std::nullopt;
  return q;
}

std::uint64_t saturating_count(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1.8e19) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

}  // namespace

Drawn draw_markup(Frame& f) {
  const auto quads = quad_points(f.dict);
  const auto colour = f.colour.colour();
  if (!quads || !colour) return std::nullopt;
  const std::vector<double>& q = *quads;
  for (std::size_t i = 0; i < q.size(); i += 8) {
    const Point p1{q[i], q[i + 1]}, p2{q[i + 2], q[i + 3]}, p3{q[i + 4], q[i + 5]}, p4{q[i + 6], q[i + 7]};
    const double h = std::hypot(p1.x - p3.x, p1.y - p3.y);
    if (f.subtype == "Highlight") {
      f.content += fill_color_op(*colour);
      f.content += fmt::format("{} {} m {} {} l {} {} l {} {} l h f\n", num(p1.x), num(p1.y), num(p2.x), num(p2.y),
                               num(p4.x), num(p4.y), num(p3.x), num(p3.y));
      if (!f.spend(5)) return std::nullopt;
    } else if (f.subtype == "Underline" || f.subtype == "StrikeOut") {
      const double t = f.subtype == "Underline" ? 0.08 : 0.42;
      const Point a{p3.x + t * (p1.x - p3.x), p3.y + t * (p1.y - p3.y)};
      const Point b{p4.x + t * (p2.x - p4.x), p4.y + t * (p2.y - p4.y)};
      const double width = std::clamp(h * 0.07, 0.5, 3.0);
      f.content += fmt::format("{}{} w\n{} {} m {} {} l S\n", stroke_color_op(*colour), num(width), num(a.x),
                               num(a.y), num(b.x), num(b.y));
      if (!f.spend(3)) return std::nullopt;
    } else {
      const Point d{p4.x - p3.x, p4.y - p3.y};
      const double length = std::hypot(d.x, d.y);
      const double amplitude = std::max(0.06 * h, 0.75);
      const double step = std::max(0.25 * h, 1.5);
      std::uint64_t n = saturating_count(std::ceil(length / step));
      if (n == 0) n = 1;
      n = std::min<std::uint64_t>(n, max_pieces_per_edge);
      const double width = std::clamp(h * 0.05, 0.5, 2.0);
      const Point up = h > 0 ? Point{(p1.x - p3.x) / h, (p1.y - p3.y) / h} : Point{0, 1};
      f.content += fmt::format("{}{} w 1 j\n", stroke_color_op(*colour), num(width));
      for (std::uint64_t k = 0; k <= n; ++k) {
        const double t = static_cast<double>(k) / static_cast<double>(n);
        const double lift = k % 2 == 0 ? 2 * amplitude : 0;
        f.content += fmt::format("{} {} {}\n", num(p3.x + d.x * t + up.x * lift), num(p3.y + d.y * t + up.y * lift),
                                 k == 0 ? "m" : "l");
        if (!f.spend(1)) return std::nullopt;
      }
      f.content += "S\n";
    }
  }
  return f.finish();
}

Drawn draw_redact(Frame& f) {
  const auto quads = quad_points(f.dict);
  if (!quads) return std::nullopt;
  const Rgb colour = f.colour.colour().value_or(Rgb{0.89, 0.13, 0.13});
  f.content += stroke_color_op(colour) + "1 w\n";
  const std::vector<double>& q = *quads;
  for (std::size_t i = 0; i < q.size(); i += 8) {
    f.content += fmt::format("{} {} m {} {} l {} {} l {} {} l h S\n", num(q[i]), num(q[i + 1]), num(q[i + 2]),
                             num(q[i + 3]), num(q[i + 6]), num(q[i + 7]), num(q[i + 4]), num(q[i + 5]));
    if (!f.spend(5)) return std::nullopt;
  }
  return f.finish();
}

bool append_smooth_ink(Frame& f, const std::vector<Point>& p) {
  for (const InkSegment& s : smooth_ink_points(p)) {
    f.content += fmt::format("{} {} {} {} {} {} c\n", num(s.control1.x), num(s.control1.y), num(s.control2.x),
                             num(s.control2.y), num(s.end.x), num(s.end.y));
    if (!f.spend(1)) return false;
  }
  return true;
}

Drawn draw_ink(Frame& f) {
  const auto colour = f.colour.colour();
  const cos::Object* ink = f.dict.get("InkList");
  const cos::Array* strokes = ink != nullptr ? ink->as_array() : nullptr;
  if (!colour || strokes == nullptr) return std::nullopt;
  f.content += fmt::format("{}{} w 1 J 1 j\n", stroke_color_op(*colour), num(f.width));
  for (const cos::Object& stroke : *strokes) {
    const cos::Array* numbers = stroke.as_array();
    if (numbers == nullptr) return std::nullopt;
    std::vector<Point> points;
    points.reserve(numbers->size() / 2);
    double pending = 0;
    bool has_pending = false;
    for (const cos::Object& element : *numbers) {
      const auto v = element.as_number();
      if (!v) return std::nullopt;
      if (has_pending) {
        points.push_back({pending, *v});
      } else {
        pending = *v;
      }
      has_pending = !has_pending;
    }
    if (points.empty()) continue;
    f.content += fmt::format("{} {} m\n", num(points[0].x), num(points[0].y));
    if (points.size() == 1) {
      f.content += fmt::format("{} {} l\n", num(points[0].x + 0.01), num(points[0].y));
    } else if (points.size() == 2) {
      f.content += fmt::format("{} {} l\n", num(points[1].x), num(points[1].y));
    } else if (!append_smooth_ink(f, points)) {
      return std::nullopt;
    }
    f.content += "S\n";
    if (!f.spend(3)) return std::nullopt;
  }
  return f.finish();
}

Drawn draw_caret(Frame& f) {
  const Rgb colour = f.colour.colour().value_or(Rgb{0, 0.47, 0.84});
  const auto [llx, lly, urx, ury] = f.rect;
  const double w = urx - llx, h = ury - lly, m = (llx + urx) / 2;
  f.content += fmt::format("{}{} {} m {} {} {} {} {} {} c {} {} {} {} {} {} c h f\n", fill_color_op(colour), num(llx),
                           num(lly), num(m - 0.1 * w), num(lly + 0.2 * h), num(m), num(ury - 0.25 * h), num(m),
                           num(ury), num(m), num(ury - 0.25 * h), num(m + 0.1 * w), num(lly + 0.2 * h), num(urx),
                           num(lly));
  return f.finish();
}

}  // namespace quill::annot::detail
