#include "forms/check_appearance.hpp"

#include <cmath>

#include <fmt/format.h>

#include "forms/names.hpp"

namespace quill::forms {

namespace {

cos::Stream box_stream(double w, double h, std::string content, bool with_font) {
  cos::Dictionary dict;
  dict.set("Type", cos::Object::new_name("XObject"));
  dict.set("Subtype", cos::Object::new_name("Form"));
  dict.set("BBox", cos::Object(cos::Array{cos::Object(0.0), cos::Object(0.0), cos::Object(w), cos::Object(h)}));
  if (with_font) {
    cos::Dictionary font;
    font.set("Type", cos::Object::new_name("Font"));
    font.set("Subtype", cos::Object::new_name("Type1"));
    font.set("BaseFont", cos::Object::new_name("ZapfDingbats"));
    cos::Dictionary fonts_dict;
    fonts_dict.set("ZaDb", cos::Object(std::move(font)));
    cos::Dictionary resources;
    resources.set("Font", cos::Object(std::move(fonts_dict)));
    dict.set("Resources", cos::Object(std::move(resources)));
  }
  return cos::Stream::create(std::move(dict), content);
}

}  // namespace

cos::Dictionary check_appearance(const cos::Document&, const FormWidget& widget, FieldKind, std::string_view on_state) {
  const bool sideways = widget.rotation == 90 || widget.rotation == 270;
  const double rect_w = std::max(widget.rect[2] - widget.rect[0], 1.0);
  const double rect_h = std::max(widget.rect[3] - widget.rect[1], 1.0);
  const double w = sideways ? rect_h : rect_w;
  const double h = sideways ? rect_w : rect_h;
  // The check mark ("4" in ZapfDingbats, 0.846 em wide) centred in the box.
  const double size = std::max(std::min(w, h) * 0.8, 1.0);
  const double x = (w - 0.846 * size) / 2;
  const double y = (h - 0.7 * size) / 2;
  const std::string on_content =
      fmt::format("q\nBT\n/ZaDb {:.3f} Tf\n0 g\n{:.3f} {:.3f} Td\n(4) Tj\nET\nQ\n", size, x, y);

  cos::Dictionary states;
  states.set(unescape_name(on_state), cos::Object(box_stream(w, h, on_content, true)));
  states.set("Off", cos::Object(box_stream(w, h, "", false)));
  cos::Dictionary appearance;
  appearance.set("N", cos::Object(std::move(states)));
  return appearance;
}

}  // namespace quill::forms
