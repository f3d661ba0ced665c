#include "annot/building_blocks.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include <cos/utf8.hpp>
#include <fonts/literal_string.hpp>
#include <fonts/text_width.hpp>
#include <fonts/win_ansi.hpp>

#include "annot/appearance.hpp"
#include "annot/number_format.hpp"
#include "annot/vocabulary.hpp"

namespace quill::annot {

namespace {

constexpr double kappa = 0.55228475;
constexpr double cos30 = 0.8660254037844387;
constexpr double sin30 = 0.49999999999999994;
constexpr double cos45 = 0.7071067811865476;

std::string n(double v) { return fmt_number(v); }

std::optional<double> parse_number(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  double value = 0;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
  if (result.ec != std::errc{} || result.ptr != token.data() + token.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string ellipse_path(double x0, double y0, double x1, double y1) {
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
  const double kx = kappa * rx, ky = kappa * ry;
  return fmt::format(
      "{} {} m\n{} {} {} {} {} {} c\n{} {} {} {} {} {} c\n{} {} {} {} {} {} c\n{} {} {} {} {} {} c\nh\n",
      n(cx + rx), n(cy),                                                      //
      n(cx + rx), n(cy + ky), n(cx + kx), n(cy + ry), n(cx), n(cy + ry),      //
      n(cx - kx), n(cy + ry), n(cx - rx), n(cy + ky), n(cx - rx), n(cy),      //
      n(cx - rx), n(cy - ky), n(cx - kx), n(cy - ry), n(cx), n(cy - ry),      //
      n(cx + kx), n(cy - ry), n(cx + rx), n(cy - ky), n(cx + rx), n(cy));
}

bool draw_line_ending(std::string& out, std::string_view name, Point p, Point q, double width) {
  if (name == "None") return true;
  const auto ending = line_ending_of(name);
  if (!ending) return false;
  const double dx = q.x - p.x, dy = q.y - p.y;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (!std::isfinite(length)) return false;
  if (length == 0) return true;
  const double h = 3 * std::max(width, 0.0) + 6;
  if (!std::isfinite(h)) return false;
  const double s = h / 2;
  Point u{dx / length, dy / length};
  if (*ending == LineEnding::ROpenArrow || *ending == LineEnding::RClosedArrow) u = {-u.x, -u.y};
  const Point nrm{-u.y, u.x};
  const Point plus{u.x * cos30 - u.y * sin30, u.x * sin30 + u.y * cos30};
  const Point minus{u.x * cos30 + u.y * sin30, -u.x * sin30 + u.y * cos30};
  auto at = [&](Point d, double k) { return fmt::format("{} {}", n(p.x + d.x * k), n(p.y + d.y * k)); };
  switch (*ending) {
    case LineEnding::None: return true;
    case LineEnding::Square:
      out += fmt::format("{} {} {} {} re h B\n", n(p.x - s), n(p.y - s), n(h), n(h));
      return true;
    case LineEnding::Circle:
      out += ellipse_path(p.x - s, p.y - s, p.x + s, p.y + s);
      out += "B\n";
      return true;
    case LineEnding::Diamond:
      out += fmt::format("{} m {} l {} l {} l h B\n", at(u, s), at(nrm, s), at(u, -s), at(nrm, -s));
      return true;
    case LineEnding::OpenArrow:
    case LineEnding::ROpenArrow:
      out += fmt::format("{} m {} l {} l S\n", at(plus, h), at(u, 0), at(minus, h));
      return true;
    case LineEnding::ClosedArrow:
    case LineEnding::RClosedArrow:
      out += fmt::format("{} m {} l {} l h B\n", at(plus, h), at(u, 0), at(minus, h));
      return true;
    case LineEnding::Butt:
      out += fmt::format("{} m {} l S\n", at(nrm, -s), at(nrm, s));
      return true;
    case LineEnding::Slash: {
      const Point v{nrm.x * cos45 - nrm.y * cos45, nrm.x * cos45 + nrm.y * cos45};
      out += fmt::format("{} m {} l S\n", at(v, -s), at(v, s));
      return true;
    }
  }
  return false;
}

TextAppearance parse_default_appearance(const cos::Dictionary& dict) {
  TextAppearance style;
  std::string text;
  if (const cos::Object* da = dict.get("DA")) {
    if (const cos::String* s = da->as_string()) text = cos::utf8::lossy(s->bytes);
  }
  std::vector<std::string_view> tokens;
  std::string_view rest = text;
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!rest.empty()) {
    while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
    std::size_t len = 0;
    while (len < rest.size() && !is_space(rest[len])) ++len;
    if (len > 0) tokens.push_back(rest.substr(0, len));
    rest.remove_prefix(len);
  }
  if (tokens.size() >= 2) {
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      if (tokens[i] == "g") {
        if (const auto g = parse_number(tokens[i - 1])) style.red = style.green = style.blue = *g;
      } else if (tokens[i] == "rg" && i >= 3) {
        const auto r = parse_number(tokens[i - 3]), g = parse_number(tokens[i - 2]), b = parse_number(tokens[i - 1]);
        if (r && g && b) style.red = *r, style.green = *g, style.blue = *b;
      } else if (tokens[i] == "Tf") {
        if (const auto size = parse_number(tokens[i - 1]); size && *size > 0) style.font_size = *size;
      }
    }
  }
  style.red = std::clamp(style.red, 0.0, 1.0);
  style.green = std::clamp(style.green, 0.0, 1.0);
  style.blue = std::clamp(style.blue, 0.0, 1.0);
  style.font_size = std::min(style.font_size, 400.0);
  return style;
}

std::string note_icon_content(std::string_view icon_name, const Rgb& colour) {
  std::string out = fill_color_op(colour);
  out += "0.25 0.25 0.25 RG 0.8 w 1 j 1 J\n";
  if (icon_name == "Comment") {
    out +=
        "3 18.5 m 17 18.5 l 18.5 18.5 18.5 17 18.5 17 c 18.5 8 l 18.5 6.5 17 6.5 17 6.5 c 9.5 6.5 l 5 2 l 5.5 6.5 l "
        "3 6.5 l 1.5 6.5 1.5 8 1.5 8 c 1.5 17 l 1.5 18.5 3 18.5 3 18.5 c h B\n"
        "4.5 15 m 15.5 15 l 4.5 12.5 m 15.5 12.5 l 4.5 10 m 11.5 10 l S\n";
  } else {
    out +=
        "3 19 m 13 19 l 17 15 l 17 1 l 3 1 l h B\n"
        "13 19 m 13 15 l 17 15 l S\n"
        "5.5 12 m 14.5 12 l 5.5 9 m 14.5 9 l 5.5 6 m 11.5 6 l S\n";
  }
  return out;
}

std::pair<int, int> free_text_rotation(const cos::Dictionary& dict) {
  const cos::Object* value = dict.get("BFTextRotate");
  const auto raw = value != nullptr ? integral_value(*value) : std::nullopt;
  const int degrees = quarter_turn_angle(raw.value_or(0));
  return {degrees, degrees / 90};
}

cos::Stream text_stamp_appearance(std::uint8_t code, const Box& box, const Rgb& colour,
                                  const std::optional<std::string>& by_line, double opacity,
                                  cos::Dictionary resources) {
  const double x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
  const double H = y1 - y0;
  const bool tag = code >= 12 && code <= 16;
  std::string out;
  if (opacity < 1) out += "/GS0 gs\n";
  const double b = std::min(std::max(0.07 * H, 1.0), 3.0);
  const double i = b / 2 + 0.5;
  if (tag) {
    out += fill_color_op(colour);
    out += stroke_color_op(colour);
    out += fmt::format("{} w 1 j\n", n(b));
    out += fmt::format("{} {} m {} {} l {} {} l {} {} l {} {} l h B\n", n(x0 + i), n(y0 + H / 2), n(x0 + 0.45 * H),
                       n(y1 - i), n(x1 - i), n(y1 - i), n(x1 - i), n(y0 + i), n(x0 + 0.45 * H), n(y0 + i));
  } else {
    const Rgb tint = {1 - 0.12 * (1 - colour[0]), 1 - 0.12 * (1 - colour[1]), 1 - 0.12 * (1 - colour[2])};
    out += fill_color_op(tint);
    out += stroke_color_op(colour);
    out += fmt::format("{} w\n", n(b));
    const double r = std::min(0.2 * H, 8.0), k = kappa;
    out += fmt::format(
        "{} {} m {} {} l {} {} {} {} {} {} c {} {} l {} {} {} {} {} {} c {} {} l {} {} {} {} {} {} c {} {} l {} {} "
        "{} {} {} {} c h B\n",
        n(x0 + i + r), n(y0 + i),                                                                    //
        n(x1 - i - r), n(y0 + i),                                                                    //
        n(x1 - i - r + k * r), n(y0 + i), n(x1 - i), n(y0 + i + r - k * r), n(x1 - i), n(y0 + i + r),  //
        n(x1 - i), n(y1 - i - r),                                                                    //
        n(x1 - i), n(y1 - i - r + k * r), n(x1 - i - r + k * r), n(y1 - i), n(x1 - i - r), n(y1 - i),  //
        n(x0 + i + r), n(y1 - i),                                                                    //
        n(x0 + i + r - k * r), n(y1 - i), n(x0 + i), n(y1 - i - r + k * r), n(x0 + i), n(y1 - i - r),  //
        n(x0 + i), n(y0 + i + r),                                                                    //
        n(x0 + i), n(y0 + i + r - k * r), n(x0 + i + r - k * r), n(y0 + i), n(x0 + i + r), n(y0 + i));
  }
  const std::string_view label = code < STAMP_LABELS.size() ? STAMP_LABELS[code] : STAMP_LABELS[21];
  const double units = fonts::helvetica_text_width(label, 1000);
  const double L = tag ? x0 + 0.45 * H : x0 + 2 * b;
  const double A = x1 - 2 * b - L;
  const double G = A - 4;
  const double s0 = by_line ? 0.5 * H : 0.52 * H;
  const double N = units * s0 / 1000 * 1.12;
  const double s = G >= N ? s0 : s0 * G / N;
  const double x = L + (A - units * s / 1000 * 1.12) / 2;
  const double y = by_line ? y0 + 0.48 * H : y0 + (H - 0.72 * s) / 2;
  const Rgb text_colour = tag ? Rgb{1, 1, 1} : colour;
  out += "BT\n";
  out += fill_color_op(text_colour);
  out += fmt::format("/HelvB {} Tf\n1 0 0 1 {} {} Tm ", n(s), n(x), n(y));
  out += fonts::pdf_literal_string(fonts::win_ansi_text(label));
  out += " Tj\n";
  if (by_line) {
    const double w = fonts::helvetica_text_width(*by_line, 1000);
    const double s1 = 0.22 * H;
    double size = s1;
    // An empty by-line has no width to fit.
    if (w > 0 && G < w * s1 / 1000) size = s1 * G / (w * s1 / 1000);
    const double bx = L + (A - w * size / 1000) / 2;
    out += fmt::format("/Helv {} Tf\n1 0 0 1 {} {} Tm ", n(size), n(bx), n(y0 + 0.18 * H));
    out += fonts::pdf_literal_string(fonts::win_ansi_text(*by_line));
    out += " Tj\n";
  }
  out += "ET\n";
  cos::Dictionary fonts_dict;
  fonts_dict.set("HelvB", standard_font_dictionary("Helvetica-Bold"));
  fonts_dict.set("Helv", standard_font_dictionary("Helvetica"));
  resources.set("Font", cos::Object(std::move(fonts_dict)));
  return form_xobject(box, out, std::move(resources));
}

}  // namespace quill::annot
