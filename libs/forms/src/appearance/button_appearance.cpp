#include "forms/button_appearance.hpp"

#include <charconv>
#include <cmath>

#include <cos/array_numbers.hpp>
#include <fmt/format.h>
#include <fonts/literal_string.hpp>

#include "forms/widget_frame.hpp"
#include "../read_helpers.hpp"

namespace quill::forms {

using detail::dict_of;
using detail::resolve_entry;

namespace {

// Fixed decimals, as the button operators write them.
std::string fixed(double value, int decimals) {
  if (!std::isfinite(value)) value = 0;
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

cos::Dictionary widget_entries(const cos::Document& document, const FormWidget& widget) {
  const auto object = document.get_object(widget.object_id.number);
  if (const auto* d = dict_of(*object)) return *d;
  return {};
}

}  // namespace

Backdrop mk_backdrop(const cos::Document& document, const FormWidget& widget) {
  const cos::Dictionary entries = widget_entries(document, widget);
  Backdrop backdrop;
  backdrop.geometry = appearance_geometry(widget.rect, widget_rotation(document, entries));
  const double w = backdrop.geometry.width, h = backdrop.geometry.height;
  const cos::Object* mk = entries.get("MK");
  const cos::Dictionary* mk_dict = mk ? dict_of(*mk) : nullptr;
  if (!mk_dict) return backdrop;
  if (const auto bg = mk_rgb_color(*mk_dict, "BG"))
    backdrop.content += fmt::format("{} rg 0 0 {} {} re f\n", *bg, fixed(w, 3), fixed(h, 3));
  if (const auto bc = mk_rgb_color(*mk_dict, "BC"))
    backdrop.content += fmt::format("{} RG 1 w 0.5 0.5 {} {} re S\n", *bc, fixed(w - 1, 3), fixed(h - 1, 3));
  return backdrop;
}

cos::Stream signature_appearance(const cos::Document& document, const FormWidget& widget) {
  Backdrop backdrop = mk_backdrop(document, widget);
  return form_xobject(backdrop.geometry, backdrop.content, cos::Dictionary{});
}

ButtonAppearance push_button_appearance(const cos::Document& document, const FormWidget& widget,
                                        std::string_view default_appearance) {
  Backdrop backdrop = mk_backdrop(document, widget);
  const double w = backdrop.geometry.width, h = backdrop.geometry.height;
  std::string content = std::move(backdrop.content);
  const cos::Dictionary entries = widget_entries(document, widget);

  std::optional<std::string> caption;
  bool icon_only = false;
  std::optional<cos::ObjectId> icon;
  const auto mk = resolve_entry(document, entries, "MK");
  if (const auto* mk_dict = dict_of(*mk)) {
    if (const auto* s = resolve_entry(document, *mk_dict, "CA")->as_string())
      caption = cos::decode_text_string(s->bytes);
    const auto tp = resolve_entry(document, *mk_dict, "TP");
    if (const auto i = tp->as_integer())
      icon_only = *i == 1;
    else if (tp->is_real())
      icon_only = *tp->as_number() == 1.0;
    if (const auto* i = mk_dict->get("I")) icon = i->as_reference();
  }

  cos::Dictionary font_resources;
  std::optional<cos::Object> xobjects;
  if (icon) {
    const auto object = document.get_object(icon->number);
    const auto* stream = object->as_stream();
    const auto bbox = stream ? detail::resolve_entry(document, stream->dict, "BBox") : detail::Resolved{};
    const auto* box = stream && bbox.object ? bbox->as_array() : nullptr;
    const auto numbers = box ? cos::array_numbers(*box) : std::vector<double>{};
    if (numbers.size() == 4 && numbers[2] > numbers[0] && numbers[3] > numbers[1]) {
      const double bw = numbers[2] - numbers[0], bh = numbers[3] - numbers[1];
      const double sx = (w - 2) / bw;
      double sy = (h - 2) / bh;
      if (std::isnan(sy)) sy = sx;
      const double s = std::max(std::min(sx, sy), 0.0);
      const double tx = (w - bw * s) * 0.5 - numbers[0] * s;
      const double ty = (h - bh * s) * 0.5 - numbers[1] * s;
      content += fmt::format("q {0} 0 0 {0} {1} {2} cm /Icon Do Q\n", fixed(s, 6), fixed(tx, 3), fixed(ty, 3));
      cos::Dictionary icons;
      icons.set("Icon", cos::Object(*icon));
      xobjects = cos::Object(std::move(icons));
    }
  }

  std::optional<char32_t> undrawable;
  if (!icon_only && caption && !caption->empty()) {
    std::string da_text(default_appearance);
    if (const auto* own = resolve_entry(document, entries, "DA")->as_string())
      da_text = cos::decode_text_string(own->bytes);
    const DefaultAppearance da = parse_default_appearance(da_text);
    std::string name = "Helv";
    AppearanceFont font = standard_appearance_font();
    if (auto found = document_font(document, da.font_name); found && found->can_encode(*caption)) {
      name = da.font_name;
      font = std::move(*found);
    }
    undrawable = font.first_undrawable_char(*caption);
    const double size = da.font_size > 0 ? da.font_size : std::min(14.0, std::max(4.0, 0.6 * (h - 4)));
    const double width = font.text_width(*caption, size);
    const double x = (w - width) * 0.5;
    const double y = (h - 0.7 * size) * 0.5;
    content += "BT ";
    cos::Object::new_name(name).write(content);
    content += fmt::format(" {} Tf {} 1 0 0 1 {} {} Tm {} Tj ET\n", fixed(size, 2), da.colour, fixed(x, 3), fixed(y, 3),
                           fonts::pdf_literal_string(font.encode(*caption)));
    font_resources.set(name, font.resource);
  }

  cos::Dictionary resources;
  resources.set("Font", cos::Object(std::move(font_resources)));
  if (xobjects) resources.set("XObject", std::move(*xobjects));
  return {form_xobject(backdrop.geometry, content, std::move(resources)), undrawable};
}

}  // namespace quill::forms
