#include "forms/check_appearance.hpp"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "forms/names.hpp"
#include "forms/widget_frame.hpp"
#include "../read_helpers.hpp"

namespace quill::forms {

using detail::dict_of;
using detail::resolve_entry;

CheckStyle widget_check_style(const cos::Document& document, const cos::Dictionary& widget, FieldKind kind) {
  const CheckStyle fallback = kind == FieldKind::Radio ? CheckStyle::Circle : CheckStyle::Check;
  const auto mk = resolve_entry(document, widget, "MK");
  const auto* mk_dict = dict_of(*mk);
  if (!mk_dict) return fallback;
  const auto ca = resolve_entry(document, *mk_dict, "CA");
  const auto* s = ca->as_string();
  if (!s || s->bytes.empty()) return fallback;
  switch (s->bytes.front()) {
    case '4': return CheckStyle::Check;
    case 'l': return CheckStyle::Circle;
    case '8': return CheckStyle::Cross;
    case 'u': return CheckStyle::Diamond;
    case 'n': return CheckStyle::Square;
    case 'H': return CheckStyle::Star;
    default: return fallback;
  }
}

namespace {

std::string mark(CheckStyle style, double W, double H) {
  const auto n = format_number;
  const double m = std::min(W, H);
  const double cx = W / 2, cy = H / 2;
  const double lw = std::max(0.1 * m, 1.0);
  switch (style) {
    case CheckStyle::Circle: {
      const double r = 0.25 * m, k = 0.5523 * r;
      return fmt::format(
          "0 g\n{} {} m {} {} {} {} {} {} c {} {} {} {} {} {} c {} {} {} {} {} {} c {} {} {} {} {} {} c f\n",
          n(cx + r), n(cy), n(cx + r), n(cy + k), n(cx + k), n(cy + r), n(cx), n(cy + r), n(cx - k), n(cy + r),
          n(cx - r), n(cy + k), n(cx - r), n(cy), n(cx - r), n(cy - k), n(cx - k), n(cy - r), n(cx), n(cy - r),
          n(cx + k), n(cy - r), n(cx + r), n(cy - k), n(cx + r), n(cy));
    }
    case CheckStyle::Cross: {
      const double r = 0.25 * m;
      return fmt::format("0 G\n{} w 1 J\n{} {} m {} {} l S\n{} {} m {} {} l S\n", n(lw), n(cx - r), n(cy - r),
                         n(cx + r), n(cy + r), n(cx - r), n(cy + r), n(cx + r), n(cy - r));
    }
    case CheckStyle::Diamond: {
      const double d = 0.3 * m;
      return polygon_fill_path({{cx, cy + d}, {cx + d, cy}, {cx, cy - d}, {cx - d, cy}});
    }
    case CheckStyle::Square: {
      const double s = 0.22 * m;
      return fmt::format("0 g\n{} {} {} {} re f\n", n(cx - s), n(cy - s), n(2 * s), n(2 * s));
    }
    case CheckStyle::Star: {
      std::vector<std::pair<double, double>> points;
      for (int k = 0; k < 10; ++k) {
        const double theta = (90.0 + 36.0 * k) * std::numbers::pi / 180.0;
        const double r = k % 2 == 0 ? 0.32 * m : 0.382 * 0.32 * m;
        points.emplace_back(cx + r * std::cos(theta), cy + r * std::sin(theta));
      }
      return polygon_fill_path(points);
    }
    case CheckStyle::Check:
    default:
      return fmt::format("0 G\n{} w 1 J 1 j\n{} {} m {} {} l {} {} l S\n", n(lw), n(cx - 0.28 * m), n(cy),
                         n(cx - 0.08 * m), n(cy - 0.22 * m), n(cx + 0.3 * m), n(cy + 0.25 * m));
  }
}

}  // namespace

cos::Dictionary check_appearance(cos::Document& document, const FormWidget& widget, FieldKind kind,
                                 std::string_view on_state) {
  cos::Dictionary entries;
  {
    const auto object = document.get_object(widget.object_id.number);
    if (const auto* d = dict_of(*object)) entries = *d;
  }
  const FormGeometry geometry = appearance_geometry(widget.rect, widget_rotation(document, entries));
  const FramePaint frame = paint_frame(document, entries, geometry.width, geometry.height);
  const std::string on_content =
      frame.content + mark(widget_check_style(document, entries, kind), geometry.width, geometry.height);
  cos::Object on = add_form_xobject(geometry, document, on_content);
  cos::Object off = add_form_xobject(geometry, document, frame.content);

  cos::Dictionary states;
  states.set(unescape_name(on_state), std::move(on));
  states.set("Off", std::move(off));
  cos::Dictionary appearance;
  appearance.set("N", cos::Object(std::move(states)));
  return appearance;
}

}  // namespace quill::forms
