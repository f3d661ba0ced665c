// Rectangles, ellipses, lines, polygons and polylines with cloud borders and
// measurement labels.

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include <cos/text_string.hpp>
#include <cos/utf8.hpp>
#include <fonts/literal_string.hpp>
#include <fonts/text_width.hpp>
#include <fonts/win_ansi.hpp>

#include "annot/building_blocks.hpp"
#include "annot/vocabulary.hpp"
#include "appearance_frame.hpp"

namespace quill::annot::detail {

namespace {

// Two known ending names in a direct array; none for any other form.
std::optional<std::array<std::string, 2>> two_endings(const cos::Object& le) {
  const cos::Array* array = le.as_array();
  if (array == nullptr || array->size() != 2) return std::nullopt;
  std::array<std::string, 2> names;
  for (std::size_t i = 0; i < 2; ++i) {
    const cos::Name* name = (*array)[i].as_name();
    if (name == nullptr || !line_ending_of(name->bytes)) return std::nullopt;
    names[i] = name->bytes;
  }
  return names;
}

std::size_t char_count(std::string_view utf8) {
  std::size_t count = 0;
  cos::utf8::for_each_char(utf8, [&](char32_t) { ++count; });
  return count;
}

void add_measure_label(Frame& f) {
  const cos::Object* value = f.dict.get("BFMeasureValue");
  const cos::String* string = value != nullptr ? value->as_string() : nullptr;
  if (string == nullptr) return;
  const std::string text = cos::decode_text_string(string->bytes);
  if (char_count(text) > max_measure_label_chars) return;
  const double tw = fonts::helvetica_text_width(text, 10);
  const Rgb colour = f.colour.colour().value_or(Rgb{0, 0.47, 0.84});
  f.content += fmt::format("{}BT /Helv {} Tf {} {} Td ", fill_color_op(colour), num(10),
                           num((f.rect[0] + f.rect[2] - tw) / 2), num(f.rect[3] - 12));
  f.content += fonts::pdf_literal_string(fonts::win_ansi_text(text));
  f.content += " Tj ET\n";
  cos::Dictionary fonts_dict;
  fonts_dict.set("Helv", standard_font_dictionary("Helvetica"));
  f.resources.set("Font", cos::Object(std::move(fonts_dict)));
}

std::uint64_t rounded_count(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1.8e19) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(std::round(v));
}

}  // namespace

bool append_cloud(Frame& f, const std::vector<Point>& p, double r) {
  if (p.empty()) return true;
  double area = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Point& a = p[i];
    const Point& b = p[(i + 1) % p.size()];
    area += a.x * b.y - a.y * b.x;
  }
  const double sign = area < 0 ? -1 : 1;
  f.content += fmt::format("{} {} m\n", num(p[0].x), num(p[0].y));
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Point& a = p[i];
    const Point& b = p[(i + 1) % p.size()];
    const Point d{b.x - a.x, b.y - a.y};
    const double g = std::hypot(d.x, d.y);
    if (g < 0.000001) continue;
    std::uint64_t n = rounded_count(g / (2 * r));
    if (n == 0) n = 1;
    n = std::min<std::uint64_t>(n, max_pieces_per_edge);
    const Point u{d.x / g, d.y / g};
    const double q = g / static_cast<double>(n);
    const double o = q * 4.0 / 3.0 * 0.5;
    const Point v{sign * o * u.y, sign * o * -u.x};
    for (std::uint64_t k = 0; k < n; ++k) {
      const Point s{a.x + u.x * q * static_cast<double>(k), a.y + u.y * q * static_cast<double>(k)};
      const Point e{a.x + u.x * q * static_cast<double>(k + 1), a.y + u.y * q * static_cast<double>(k + 1)};
      f.content += fmt::format("{} {} {} {} {} {} c\n", num(s.x + v.x), num(s.y + v.y), num(e.x + v.x),
                               num(e.y + v.y), num(e.x), num(e.y));
      if (!f.spend(1)) return false;
    }
  }
  f.content += "h\n";
  return true;
}

Drawn draw_square_circle(Frame& f) {
  const auto fill = read_color(f.dict, "IC").colour();
  const auto colour = f.colour.colour();
  const double half = f.width / 2;
  const double left = f.rect[0] + half, bottom = f.rect[1] + half, right = f.rect[2] - half, top = f.rect[3] - half;
  if (fill) f.content += fill_color_op(*fill);
  if (!fill && !colour) return f.finish();
  if (colour) f.content += fmt::format("{}{} w\n{}", stroke_color_op(*colour), num(f.width), dash_operator(f.dict));
  if (f.subtype == "Square") {
    f.content += fmt::format("{} {} {} {} re\n", num(left), num(bottom), num(right - left), num(top - bottom));
  } else {
    f.content += ellipse_path(left, bottom, right, top);
  }
  if (colour && fill) {
    f.content += f.width > 0 ? "B\n" : "f\n";
  } else if (colour) {
    f.content += f.width > 0 ? "S\n" : "n\n";
  } else {
    f.content += "f\n";
  }
  return f.finish();
}

Drawn draw_line(Frame& f) {
  const auto l = number_array(f.dict, "L");
  if (!l || l->size() != 4 || !std::all_of(l->begin(), l->end(), [](double v) { return std::isfinite(v); })) {
    return std::nullopt;
  }
  const auto colour = f.colour.colour();
  if (!colour) return std::nullopt;
  std::array<std::string, 2> endings = {"None", "None"};
  if (const cos::Object* le = f.dict.get("LE")) {
    const auto names = two_endings(*le);
    if (!names) return std::nullopt;
    endings = *names;
  }
  const Rgb interior = read_color(f.dict, "IC").colour().value_or(*colour);
  const Point a{(*l)[0], (*l)[1]}, b{(*l)[2], (*l)[3]};
  f.content += fmt::format("{}{}{} w 1 J 1 j\n{}", stroke_color_op(*colour), fill_color_op(interior), num(f.width),
                           dash_operator(f.dict));
  f.content += fmt::format("{} {} m {} {} l S\n[] 0 d\n", num(a.x), num(a.y), num(b.x), num(b.y));
  if (!draw_line_ending(f.content, endings[0], a, b, f.width)) return std::nullopt;
  if (!draw_line_ending(f.content, endings[1], b, a, f.width)) return std::nullopt;
  add_measure_label(f);
  return f.finish();
}

Drawn draw_poly(Frame& f) {
  const auto v = number_array(f.dict, "Vertices");
  if (!v || v->size() < 4 || v->size() % 2 != 0 ||
      !std::all_of(v->begin(), v->end(), [](double x) { return std::isfinite(x); })) {
    return std::nullopt;
  }
  const bool polygon = f.subtype == "Polygon";
  std::optional<std::array<std::string, 2>> endings;
  if (!polygon) {
    if (const cos::Object* le = f.dict.get("LE")) {
      endings = two_endings(*le);
      if (!endings) return std::nullopt;
    }
  }
  std::vector<Point> points;
  points.reserve(v->size() / 2);
  for (std::size_t i = 0; i < v->size(); i += 2) points.push_back({(*v)[i], (*v)[i + 1]});

  const auto fill = polygon ? read_color(f.dict, "IC").colour() : std::nullopt;
  const auto colour = f.colour.colour();
  if (fill) f.content += fill_color_op(*fill);
  if (colour) {
    f.content += fmt::format("{}{} w 1 J 1 j\n{}", stroke_color_op(*colour), num(f.width), dash_operator(f.dict));
  }
  if (f.cloudy) {
    double intensity = 1;
    if (const cos::Object* be = f.dict.get("BE")) {
      if (const cos::Dictionary* effect = be->dictionary_or_stream_dict()) {
        if (const cos::Object* i = effect->get("I")) intensity = i->as_number().value_or(1);
      }
    }
    const double r = (std::max(f.width, 0.0) * 1.5 + 6) * std::clamp(intensity, 0.5, 2.0);
    if (!append_cloud(f, points, r)) return std::nullopt;
  } else {
    for (std::size_t i = 0; i < points.size(); ++i) {
      f.content += fmt::format("{} {} {}\n", num(points[i].x), num(points[i].y), i == 0 ? "m" : "l");
      if (!f.spend(1)) return std::nullopt;
    }
    if (polygon) f.content += "h\n";
  }
  if (colour && fill) {
    f.content += f.width > 0 ? "B\n" : "f\n";
  } else if (colour) {
    f.content += f.width > 0 ? "S\n" : "n\n";
  } else {
    f.content += fill ? "f\n" : "n\n";
  }
  if (endings && colour && points.size() >= 2) {
    const Rgb interior = read_color(f.dict, "IC").colour().value_or(*colour);
    f.content += "[] 0 d\n" + fill_color_op(interior);
    if (!draw_line_ending(f.content, (*endings)[0], points[0], points[1], f.width)) return std::nullopt;
    if (!draw_line_ending(f.content, (*endings)[1], points.back(), points[points.size() - 2], f.width)) {
      return std::nullopt;
    }
  }
  add_measure_label(f);
  return f.finish();
}

}  // namespace quill::annot::detail
