#include "forms/widget_geometry.hpp"

#include <charconv>
#include <cmath>

#include "forms/widget_frame.hpp"
#include "../read_helpers.hpp"

namespace quill::forms {

using detail::dict_of;
using detail::resolve_entry;

unsigned widget_rotation(const cos::Document& document, const cos::Dictionary& widget) {
  const auto mk = resolve_entry(document, widget, "MK");
  const auto* mk_dict = dict_of(*mk);
  if (!mk_dict) return 0;
  const auto r = resolve_entry(document, *mk_dict, "R");
  std::int64_t degrees = 0;
  if (const auto i = r->as_integer()) {
    degrees = *i;
  } else if (r->is_real()) {
    const double d = *r->as_number();
    if (!std::isfinite(d)) return 0;
    if (std::trunc(d) == d)
      degrees = detail::saturate(d);
    else if (std::fabs(d) <= 1000000.0)
      degrees = static_cast<std::int64_t>(std::round(d));
    else
      return 0;
  } else {
    return 0;
  }
  std::int64_t reduced = degrees % 360;
  if (reduced < 0) reduced += 360;
  if (reduced == 0 || reduced == 90 || reduced == 180 || reduced == 270) return static_cast<unsigned>(reduced);
  return 0;
}

FormGeometry appearance_geometry(const std::array<double, 4>& rect, unsigned rotation) {
  // max() with the 1 first keeps a NaN side at 1.
  const double w0 = std::max(1.0, rect[2] - rect[0]);
  const double h0 = std::max(1.0, rect[3] - rect[1]);
  FormGeometry g;
  switch (rotation) {
    case 90:
      g = {std::array<double, 6>{0, 1, -1, 0, w0, 0}, h0, w0};
      break;
    case 180:
      g = {std::array<double, 6>{-1, 0, 0, -1, w0, h0}, w0, h0};
      break;
    case 270:
      g = {std::array<double, 6>{0, -1, 1, 0, 0, h0}, h0, w0};
      break;
    default:
      g = {std::nullopt, w0, h0};
      break;
  }
  return g;
}

void set_form_geometry(cos::Dictionary& form, const FormGeometry& geometry) {
  form.set("BBox", cos::Object(cos::Array{cos::Object(0.0), cos::Object(0.0), cos::Object(geometry.width),
                                          cos::Object(geometry.height)}));
  if (geometry.matrix) {
    cos::Array m;
    for (double v : *geometry.matrix) m.emplace_back(v);
    form.set("Matrix", cos::Object(std::move(m)));
  }
}

std::string format_number(double value) {
  if (!std::isfinite(value) || std::fabs(value) < 0.0005) return "0";
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  if (ec != std::errc()) return "0";
  std::string s(buffer, end);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

ListBoxMetrics list_box_metrics(const cos::Document& document, std::string_view default_appearance,
                                const cos::Dictionary& field, const cos::Dictionary& widget) {
  ListBoxMetrics layout;
  double size = 0;
  if (const auto* own = resolve_entry(document, widget, "DA")->as_string())
    size = da_font_size(cos::decode_text_string(own->bytes));
  else
    size = da_font_size(default_appearance);
  layout.font_size = size > 0 ? size : 12.0;
  layout.line_height = 1.15 * layout.font_size;

  auto top = detail::integer_of(*resolve_entry(document, widget, "TI"));
  if (!top) top = detail::integer_of(*resolve_entry(document, field, "TI"));
  layout.top_index = (top && *top > 0) ? static_cast<std::uint64_t>(*top) : 0;

  double width = 1;
  const auto bs = resolve_entry(document, widget, "BS");
  const auto* bs_dict = dict_of(*bs);
  if (bs_dict)
    if (const auto w = resolve_entry(document, *bs_dict, "W")->as_number()) width = std::max(*w, 0.0);
  const auto mk = resolve_entry(document, widget, "MK");
  if (mk_fill_colour(document, dict_of(*mk), "BC") && width > 0) {
    if (bs_dict) {
      const auto style = bs_dict->get_name("S");
      if (style && (*style == "B" || *style == "I")) width *= 2;
    }
  } else {
    width = 0;
  }
  layout.margin = width + 2;
  return layout;
}

}  // namespace quill::forms
