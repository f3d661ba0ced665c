// Text boxes, typewriter text and callouts.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include <cos/text_string.hpp>
#include <fonts/line_wrap.hpp>
#include <fonts/literal_string.hpp>
#include <fonts/text_width.hpp>
#include <fonts/win_ansi.hpp>

#include "annot/building_blocks.hpp"
#include "annot/vocabulary.hpp"
#include "appearance_frame.hpp"

namespace quill::annot::detail {

namespace {

int alignment(const cos::Dictionary& dict) {
  const cos::Object* q = dict.get("Q");
  const auto value = q != nullptr ? integral_value(*q) : std::nullopt;
  if (value == 1 || value == 2) return static_cast<int>(*value);
  return 0;
}

}  // namespace

Drawn draw_free_text(Frame& f) {
  const TextAppearance style = parse_default_appearance(f.dict);
  const Rgb text_colour = {style.red, style.green, style.blue};
  const double size = style.font_size;
  const double bw = f.dict.contains_key("BS") || f.dict.contains_key("Border") ? f.width : 0;
  const auto background = f.colour.colour();
  const bool callout = f.dict.contains_key("CL");

  Box box = f.rect;
  Box bbox = f.rect;
  int rotation = 0;
  std::vector<Point> callout_points;
  if (!callout) {
    rotation = free_text_rotation(f.dict).first;
    if (rotation != 0) {
      double W = f.rect[2] - f.rect[0], H = f.rect[3] - f.rect[1];
      if (rotation == 90 || rotation == 270) std::swap(W, H);
      if (!(W >= 1) || !(H >= 1)) return std::nullopt;
      box = bbox = {0, 0, W, H};
    }
  } else {
    const auto cl = number_array(f.dict, "CL");
    const auto rd = number_array(f.dict, "RD");
    if (!cl || (cl->size() != 4 && cl->size() != 6)) return std::nullopt;
    if (!rd || rd->size() != 4 || !std::all_of(rd->begin(), rd->end(), [](double v) { return v >= 0; })) {
      return std::nullopt;
    }
    box = {f.rect[0] + (*rd)[0], f.rect[1] + (*rd)[1], f.rect[2] - (*rd)[2], f.rect[3] - (*rd)[3]};
    if (!(box[2] - box[0] >= 1) || !(box[3] - box[1] >= 1)) return std::nullopt;
    std::string ending = "None";
    if (const cos::Object* le = f.dict.get("LE")) {
      const cos::Name* name = le->as_name();
      if (name == nullptr || !line_ending_of(name->bytes)) return std::nullopt;
      ending = name->bytes;
    }
    for (std::size_t i = 0; i < cl->size(); i += 2) {
      if (!std::isfinite((*cl)[i]) || !std::isfinite((*cl)[i + 1])) return std::nullopt;
      callout_points.push_back({(*cl)[i], (*cl)[i + 1]});
    }
    const double line_width = bw > 0.5 ? bw : 0.5;
    f.content += fmt::format("{}{}{} w 1 J 1 j\n", stroke_color_op(text_colour),
                             fill_color_op(background.value_or(Rgb{1, 1, 1})), num(line_width));
    for (std::size_t i = 0; i < callout_points.size(); ++i) {
      f.content += fmt::format("{} {} {}\n", num(callout_points[i].x), num(callout_points[i].y), i == 0 ? "m" : "l");
    }
    f.content += "S\n";
    if (!draw_line_ending(f.content, ending, callout_points[0], callout_points[1], line_width)) return std::nullopt;
  }

  const auto [left, bottom, right, top] = box;
  if (background) {
    f.content += fmt::format("{}{} {} {} {} re f\n", fill_color_op(*background), num(left), num(bottom),
                             num(right - left), num(top - bottom));
  }
  if (bw > 0) {
    f.content += fmt::format("{}{} w\n{}{} {} {} {} re S\n[] 0 d\n", stroke_color_op(text_colour), num(bw),
                             dash_operator(f.dict), num(left + bw / 2), num(bottom + bw / 2),
                             num((right - left) - bw), num((top - bottom) - bw));
  }
  f.content += fmt::format("{} {} {} {} re W n\nBT\n/Helv {} Tf\n{}", num(left), num(bottom), num(right - left),
                           num(top - bottom), num(size), fill_color_op(text_colour));

  std::string text;
  if (const cos::Object* contents = f.dict.get("Contents")) {
    if (const cos::String* s = contents->as_string()) text = cos::decode_text_string(s->bytes);
  }
  const double padding = bw + 2;
  double usable = (right - left) - 2 * padding;
  if (!(usable > 1)) usable = 1;
  const int align = alignment(f.dict);
  double y = top - padding - 0.9 * size;
  for (const std::string& line : fonts::wrap_helvetica_lines(text, size, usable)) {
    if (y < bottom - size) break;
    const double tw = fonts::helvetica_text_width(line, size);
    double x = left + padding;
    if (align == 1) x = left + padding + 0.5 * (usable - tw);
    if (align == 2) x = right - padding - tw;
    f.content += fmt::format("1 0 0 1 {} {} Tm ", num(x), num(y));
    f.content += fonts::pdf_literal_string(fonts::win_ansi_text(line));
    f.content += " Tj\n";
    if (!f.spend(1)) return std::nullopt;
    y -= 1.2 * size;
  }
  f.content += "ET\n";

  cos::Dictionary fonts_dict;
  fonts_dict.set("Helv", standard_font_dictionary("Helvetica"));
  f.resources.set("Font", cos::Object(std::move(fonts_dict)));
  auto form = f.finish(bbox);
  if (!form || rotation == 0) return form;
  return with_rotation_matrix(std::move(*form), rotation, f.rect);
}

}  // namespace quill::annot::detail
