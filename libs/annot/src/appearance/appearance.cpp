#include "annot/appearance.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "annot/building_blocks.hpp"
#include "appearance_frame.hpp"

namespace quill::annot {

using detail::Frame;
using detail::num;

std::optional<std::vector<double>> number_array(const cos::Dictionary& dict, std::string_view key) {
  const cos::Object* value = dict.get(key);
  if (value == nullptr) return std::nullopt;
  const cos::Array* array = value->as_array();
  if (array == nullptr) return std::nullopt;
  std::vector<double> out;
  out.reserve(array->size());
  for (const cos::Object& element : *array) {
    const auto n = element.as_number();
    if (!n) return std::nullopt;
    out.push_back(*n);
  }
  return out;
}

double appearance_border_width(const cos::Dictionary& dict) {
  if (const cos::Object* bs = dict.get("BS")) {
    if (const cos::Dictionary* style = bs->as_dictionary()) {
      if (const cos::Object* w = style->get("W")) {
        if (const auto width = w->as_number()) return *width > 0 ? *width : 0;
      }
    }
  }
  if (const auto border = number_array(dict, "Border"); border && border->size() > 2) {
    return std::max((*border)[2], 0.0);
  }
  return 1;
}

std::string dash_operator(const cos::Dictionary& dict) {
  const cos::Object* bs = dict.get("BS");
  const cos::Dictionary* style = bs != nullptr ? bs->as_dictionary() : nullptr;
  if (style == nullptr) return {};
  const cos::Object* s = style->get("S");
  if (s == nullptr || !s->is_name("D")) return {};
  auto dashes = number_array(*style, "D");
  if (!dashes || dashes->empty() ||
      std::any_of(dashes->begin(), dashes->end(), [](double d) { return !(d >= 0); })) {
    dashes = std::vector<double>{3};
  }
  std::string out = "[";
  for (std::size_t i = 0; i < dashes->size(); ++i) {
    if (i > 0) out += ' ';
    out += num((*dashes)[i]);
  }
  out += "] 0 d\n";
  return out;
}

cos::Stream form_xobject(const Box& box, std::string_view content, cos::Dictionary resources) {
  cos::Dictionary dict;
  dict.set("Type", cos::Object::new_name("XObject"));
  dict.set("Subtype", cos::Object::new_name("Form"));
  dict.set("FormType", cos::Object(1));
  dict.set("BBox", cos::Object(real_array({box[0], box[1], box[2], box[3]})));
  dict.set("Resources", cos::Object(std::move(resources)));
  return cos::Stream::new_flate(std::move(dict), content);
}

cos::Stream with_rotation_matrix(cos::Stream form, int rotation, const Box& rect) {
  const double llx = rect[0], lly = rect[1], urx = rect[2], ury = rect[3];
  std::vector<double> m;
  switch (rotation) {
    case 0: return form;
    case 90: m = {0, 1, -1, 0, urx, lly}; break;
    case 180: m = {-1, 0, 0, -1, urx, ury}; break;
    case 270: m = {0, -1, 1, 0, llx, ury}; break;
    default: m = {1, 0, 0, 1, llx, lly}; break;
  }
  form.dict.set("Matrix", cos::Object(real_array(m)));
  return form;
}

namespace {

int rotation_key(const cos::Dictionary& dict, std::string_view key) {
  const cos::Object* value = dict.get(key);
  const auto raw = value != nullptr ? integral_value(*value) : std::nullopt;
  return quarter_turn_angle(raw.value_or(0));
}

}  // namespace

int stamp_rotation(const cos::Dictionary& dict) { return rotation_key(dict, "BFStampRotate"); }
int picture_rotation(const cos::Dictionary& dict) { return rotation_key(dict, "BFPictureRotate"); }

std::string smooth_ink_path(const std::vector<Point>& points) {
  static const cos::Dictionary empty;
  Frame frame{empty};
  if (!detail::append_smooth_ink(frame, points)) return {};
  return frame.content;
}

std::string cloud_path(const std::vector<Point>& points, double r) {
  static const cos::Dictionary empty;
  Frame frame{empty};
  if (!detail::append_cloud(frame, points, r)) return {};
  return frame.content;
}

std::optional<cos::Stream> annot_build_appearance(const cos::Dictionary& dict) {
  if (dict.contains_key("Measure") && !dict.contains_key("BFMeasureValue")) return std::nullopt;
  const auto subtype = dict.get_name("Subtype");
  if (!subtype) return std::nullopt;
  const auto rect = number_array(dict, "Rect");
  if (!rect || rect->size() != 4) return std::nullopt;

  Frame f{dict};
  f.subtype = std::string(*subtype);
  const auto& r = *rect;
  f.rect = {std::fmin(r[0], r[2]), std::fmin(r[1], r[3]), std::fmax(r[0], r[2]), std::fmax(r[1], r[3])};

  if (const cos::Object* be = dict.get("BE")) {
    if (const cos::Dictionary* effect = be->dictionary_or_stream_dict()) {
      const cos::Object* style = effect->get("S");
      if (style != nullptr && style->is_name("C")) {
        if (f.subtype != "Polygon") return std::nullopt;
        f.cloudy = true;
      }
    }
  }
  double opacity = 1;
  if (const cos::Object* ca = dict.get("CA")) opacity = ca->as_number().value_or(1);
  f.colour = read_color(dict, "C");
  if (f.colour.is_invalid()) return std::nullopt;
  f.width = appearance_border_width(dict);
  f.opacity = std::min(1.0, std::max(0.0, opacity));

  const bool highlight = f.subtype == "Highlight";
  if (f.opacity < 1 || highlight) {
    cos::Dictionary gs;
    gs.set("Type", cos::Object::new_name("ExtGState"));
    if (highlight) gs.set("BM", cos::Object::new_name("Multiply"));
    gs.set("CA", cos::Object(f.opacity));
    gs.set("ca", cos::Object(f.opacity));
    cos::Dictionary states;
    states.set("GS0", cos::Object(std::move(gs)));
    f.resources.set("ExtGState", cos::Object(std::move(states)));
    f.content = "/GS0 gs\n";
  }

  detail::Drawn drawn;
  const std::string& s = f.subtype;
  if (s == "Text") {
    drawn = detail::draw_note(f);
  } else if (s == "FileAttachment") {
    drawn = detail::draw_attachment(f);
  } else if (s == "Highlight" || s == "Underline" || s == "StrikeOut" || s == "Squiggly") {
    drawn = detail::draw_markup(f);
  } else if (s == "Redact") {
    drawn = detail::draw_redact(f);
  } else if (s == "Ink") {
    drawn = detail::draw_ink(f);
  } else if (s == "Caret") {
    drawn = detail::draw_caret(f);
  } else if (s == "Line") {
    drawn = detail::draw_line(f);
  } else if (s == "Square" || s == "Circle") {
    drawn = detail::draw_square_circle(f);
  } else if (s == "Polygon" || s == "PolyLine") {
    drawn = detail::draw_poly(f);
  } else if (s == "Stamp") {
    drawn = detail::draw_stamp(f);
  } else if (s == "FreeText") {
    drawn = detail::draw_free_text(f);
  }
  if (!drawn || !f.within_budget()) return std::nullopt;
  return drawn;
}

}  // namespace quill::annot
