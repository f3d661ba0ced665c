#include "forms/widget_appearance.hpp"

#include <cmath>

#include <fmt/format.h>

#include <fonts/literal_string.hpp>
#include <fonts/text_width.hpp>
#include <fonts/win_ansi.hpp>

#include "forms/display_format.hpp"
#include "forms/widget_geometry.hpp"

namespace quill::forms {

namespace {

// A number for content streams: at most three decimals, no trailing zeros.
std::string number_text(double v) {
  if (!std::isfinite(v) || std::fabs(v) < 0.0005) return "0";
  std::string s = fmt::format("{:.3f}", v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

cos::Object real_array(std::initializer_list<double> values) {
  cos::Array array;
  for (double v : values) array.emplace_back(v);
  return cos::Object(std::move(array));
}

}  // namespace

WidgetAppearance widget_appearance(const cos::Document& document, const FormField& field, const FormWidget& widget,
                                   const std::vector<std::string>& values, bool apply_format) {
  std::string text;
  if (apply_format && values.size() == 1 && (field.kind == FieldKind::Text || field.kind == FieldKind::Combo) &&
      !field.events.format.is_none()) {
    text = format_value(field.events.format, values.front());
  } else {
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) text += ", ";
      text += values[i];
    }
  }
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';

  const double rect_w = std::max(widget.rect[2] - widget.rect[0], 1.0);
  const double rect_h = std::max(widget.rect[3] - widget.rect[1], 1.0);
  const bool sideways = widget.rotation == 90 || widget.rotation == 270;
  const double w = sideways ? rect_h : rect_w;
  const double h = sideways ? rect_w : rect_h;

  const auto da = parse_default_appearance(field.default_appearance);
  const double size = (da.font_size && *da.font_size > 0) ? *da.font_size : 12.0;
  const double text_width = fonts::helvetica_text_width(text, size);
  double x = 2;
  if (field.quadding == 1) x = (w - text_width) / 2;
  if (field.quadding == 2) x = w - 2 - text_width;
  const double y = (h - size) / 2 + 0.22 * size;

  std::string content = "/Tx BMC\nq\nBT\n";
  content += fmt::format("/Helv {} Tf\n{}\n{} {} Td\n", number_text(size), da.colour, number_text(x), number_text(y));
  content += fonts::pdf_literal_string(fonts::win_ansi_text(text)) + " Tj\nET\nQ\nEMC\n";

  cos::Dictionary font;
  font.set("Type", cos::Object::new_name("Font"));
  font.set("Subtype", cos::Object::new_name("Type1"));
  font.set("BaseFont", cos::Object::new_name("Helvetica"));
  font.set("Encoding", cos::Object::new_name("WinAnsiEncoding"));
  cos::Dictionary fonts_dict;
  fonts_dict.set("Helv", cos::Object(std::move(font)));
  cos::Dictionary resources;
  resources.set("Font", cos::Object(std::move(fonts_dict)));

  cos::Dictionary dict;
  dict.set("Type", cos::Object::new_name("XObject"));
  dict.set("Subtype", cos::Object::new_name("Form"));
  dict.set("BBox", real_array({0, 0, w, h}));
  switch (widget.rotation) {
    case 90: dict.set("Matrix", real_array({0, 1, -1, 0, h, 0})); break;
    case 180: dict.set("Matrix", real_array({-1, 0, 0, -1, w, h})); break;
    case 270: dict.set("Matrix", real_array({0, -1, 1, 0, 0, w})); break;
    default: break;
  }
  dict.set("Resources", cos::Object(std::move(resources)));
  (void)document;
  return {cos::Stream::create(std::move(dict), content), fonts::first_unencodable_char(text)};
}

}  // namespace quill::forms
