#include "forms/widget_frame.hpp"

#include <fmt/format.h>

#include "../read_helpers.hpp"

namespace quill::forms {

using detail::dict_of;
using detail::resolve_entry;

std::optional<std::string> mk_fill_colour(const cos::Document& document, const cos::Dictionary* mk,
                                          std::string_view key) {
  if (!mk) return std::nullopt;
  const auto value = resolve_entry(document, *mk, key);
  const auto* array = value->as_array();
  if (!array) return std::nullopt;
  std::vector<std::string> numbers;
  for (const auto& item : *array) {
    const auto resolved = detail::resolve(document, item);
    if (const auto n = resolved->as_number()) numbers.push_back(format_number(*n));
  }
  switch (numbers.size()) {
    case 1: return fmt::format("{} g", numbers[0]);
    case 3: return fmt::format("{} {} {} rg", numbers[0], numbers[1], numbers[2]);
    case 4: return fmt::format("{} {} {} {} k", numbers[0], numbers[1], numbers[2], numbers[3]);
    default: return std::nullopt;
  }
}

std::string stroke_colour(std::string_view fill) {
  const auto space = fill.rfind(' ');
  if (space == std::string_view::npos) return "0 G";
  const auto head = fill.substr(0, space);
  const auto op = fill.substr(space + 1);
  if (op == "g") return std::string(head) + " G";
  if (op == "rg") return std::string(head) + " RG";
  if (op == "k") return std::string(head) + " K";
  return "0 G";
}

std::optional<std::string> mk_rgb_color(const cos::Dictionary& mk, std::string_view key) {
  const auto* value = mk.get(key);
  const auto* array = value ? value->as_array() : nullptr;
  if (!array) return std::nullopt;
  std::vector<std::string> numbers;
  for (const auto& item : *array)
    if (const auto n = item.as_number()) numbers.push_back(format_number(*n));
  if (numbers.size() != 3) return std::nullopt;
  return fmt::format("{} {} {}", numbers[0], numbers[1], numbers[2]);
}

FramePaint paint_frame(const cos::Document& document, const cos::Dictionary& widget, double width, double height) {
  FramePaint frame;
  const auto mk_object = resolve_entry(document, widget, "MK");
  const cos::Dictionary* mk = dict_of(*mk_object);
  const auto n = format_number;

  if (const auto bg = mk_fill_colour(document, mk, "BG"))
    frame.content += fmt::format("{}\n0 0 {} {} re f\n", *bg, n(width), n(height));

  double w = 1;
  const auto bs_object = resolve_entry(document, widget, "BS");
  const cos::Dictionary* bs = dict_of(*bs_object);
  if (bs)
    if (const auto v = resolve_entry(document, *bs, "W")->as_number()) w = std::max(*v, 0.0);
  const auto bc = mk_fill_colour(document, mk, "BC");
  if (!bc || !(w > 0)) return frame;

  char style = 'S';
  if (bs)
    if (const auto s = bs->get_name("S"); s && s->size() == 1) style = (*s)[0];
  const std::string stroke = stroke_colour(*bc);
  if (style == 'U') {
    frame.content += fmt::format("{}\n{} w\n0 {} m {} {} l S\n", stroke, n(w), n(w / 2), n(width), n(w / 2));
    frame.inset = w;
    return frame;
  }
  const bool bevel = style == 'B' || style == 'I';
  const char* dash = style == 'D' ? "[3] 0 d\n" : "";
  frame.content += fmt::format("{}\n{} w\n{}{} {} {} {} re S\n[] 0 d\n", stroke, n(w), dash, n(w / 2), n(w / 2),
                               n(width - w), n(height - w));
  frame.inset = w;
  if (bevel) {
    const char* first = style == 'B' ? "1 g" : "0.5 g";
    const char* second = style == 'B' ? "0.5 g" : "0.75 g";
    const double W = width, H = height;
    frame.content += fmt::format(
        "{}\n{} {} m {} {} l {} {} l {} {} l {} {} l {} {} l f\n{}\n{} {} m {} {} l {} {} l {} {} l {} {} l {} {} l f\n",
        first, n(w), n(w), n(w), n(H - w), n(W - w), n(H - w), n(W - 2 * w), n(H - 2 * w), n(2 * w), n(H - 2 * w),
        n(2 * w), n(2 * w), second, n(W - w), n(H - w), n(W - w), n(w), n(w), n(w), n(2 * w), n(2 * w), n(W - 2 * w),
        n(2 * w), n(W - 2 * w), n(H - 2 * w));
    frame.inset = 2 * w;
  }
  return frame;
}

std::string polygon_fill_path(const std::vector<std::pair<double, double>>& points) {
  std::string out = "0 g\n";
  for (std::size_t i = 0; i < points.size(); ++i)
    out += fmt::format("{} {} {}", format_number(points[i].first), format_number(points[i].second),
                       i == 0 ? "m " : "l ");
  out += "h f\n";
  return out;
}

cos::Stream form_xobject(const FormGeometry& geometry, std::string_view content, cos::Dictionary resources) {
  cos::Dictionary dict;
  dict.set("Type", cos::Object::new_name("XObject"));
  dict.set("Subtype", cos::Object::new_name("Form"));
  set_form_geometry(dict, geometry);
  dict.set("Resources", cos::Object(std::move(resources)));
  return cos::Stream::new_flate(std::move(dict), content);
}

cos::Object add_form_xobject(const FormGeometry& geometry, cos::Document& document, std::string_view content) {
  cos::Dictionary dict;
  dict.set("Type", cos::Object::new_name("XObject"));
  dict.set("Subtype", cos::Object::new_name("Form"));
  set_form_geometry(dict, geometry);
  const std::uint32_t number = document.add_object(cos::Object(cos::Stream::new_flate(std::move(dict), content)));
  return cos::Object::reference(number, 0);
}

}  // namespace quill::forms
