// Note and attachment icons, and stamps: signature outlines, pictures,
// Fill & Sign marks and the standard text stamps.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include <cos/array_numbers.hpp>
#include <cos/text_string.hpp>

#include "annot/building_blocks.hpp"
#include "annot/stamps.hpp"
#include "annot/vocabulary.hpp"
#include "appearance_frame.hpp"

namespace quill::annot::detail {

namespace {

constexpr Box icon_box = {0, 0, 20, 20};

std::string icon_name(const cos::Dictionary& dict, std::string_view fallback) {
  if (const auto name = dict.get_name("Name")) return name_text(*name);
  return std::string(fallback);
}

bool is_true(const cos::Dictionary& dict, std::string_view key) {
  const cos::Object* value = dict.get(key);
  return value != nullptr && value->as_bool() == std::optional<bool>(true);
}

Drawn draw_outline(Frame& f, const cos::Array& contours) {
  f.content += fill_color_op(f.colour.colour().value_or(Rgb{0, 0, 0}));
  const auto [llx, lly, urx, ury] = f.rect;
  const double w = urx - llx, h = ury - lly;
  for (const cos::Object& contour : contours) {
    const cos::Array* elements = contour.as_array();
    if (elements == nullptr) continue;
    const std::vector<double> numbers = cos::array_numbers(*elements);
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
      f.content += fmt::format("{} {} {}\n", num(llx + w * numbers[i]), num(lly + h * numbers[i + 1]),
                               i == 0 ? "m" : "l");
      if (!f.spend(1)) return std::nullopt;
    }
    if (numbers.size() >= 6) f.content += "h\n";
  }
  f.content += "f\n";
  return f.finish();
}

Drawn draw_picture(Frame& f, const cos::ObjectId& picture) {
  const auto [llx, lly, urx, ury] = f.rect;
  const double w = urx - llx, h = ury - lly;
  const bool image = is_true(f.dict, "BFPictureImage");
  double sx = w, sy = h;
  if (!image) {
    const auto size = number_array(f.dict, "BFPictureSize");
    if (!size || size->size() != 2 || !((*size)[0] > 0) || !((*size)[1] > 0)) return std::nullopt;
    sx = w / (*size)[0];
    sy = h / (*size)[1];
  }
  f.content += fmt::format("q {} 0 0 {} {} {} cm /Pic Do Q\n", num(sx), num(sy), num(llx), num(lly));
  cos::Dictionary xobjects;
  xobjects.set("Pic", cos::Object(picture));
  f.resources.set("XObject", cos::Object(std::move(xobjects)));
  auto form = f.finish();
  if (!form || !image) return form;
  std::vector<double> m;
  switch (picture_rotation(f.dict)) {
    case 90: m = {0, 1, -1, 0, 0, 0}; break;
    case 180: m = {-1, 0, 0, -1, 0, 0}; break;
    case 270: m = {0, -1, 1, 0, 0, 0}; break;
    default: return form;
  }
  form->dict.set("Matrix", cos::Object(real_array(m)));
  return form;
}

}  // namespace

Drawn draw_note(Frame& f) {
  const Rgb colour = f.colour.colour().value_or(Rgb{1, 0.82, 0});
  f.content += note_icon_content(icon_name(f.dict, "Note"), colour);
  return f.finish(icon_box);
}

Drawn draw_attachment(Frame& f) {
  const Rgb colour = f.colour.colour().value_or(Rgb{0, 0.47, 0.84});
  const std::string name = icon_name(f.dict, "PushPin");
  f.content += fill_color_op(colour) + stroke_color_op(colour) + "1.2 w 1 j 1 J\n";
  if (name == "Graph") {
    f.content += "3 3 m 3 17 l 3 3 m 17 3 l S\n5 3 3 6 re 9 3 3 10 re 13 3 3 13 re f\n";
  } else if (name == "Paperclip") {
    f.content += "8 4 m 8 15 l 8 18 13 18 13 15 c 13 6 l 13 3 10 3 10 6 c 10 14 l S\n";
  } else if (name == "Tag") {
    f.content +=
        "3 10 m 8 15 l 17 15 l 17 5 l 8 5 l h S\n7.3 10 m 7.3 10.7 6.7 11.3 6 11.3 c 5.3 11.3 4.7 10.7 4.7 10 c 4.7 "
        "9.3 5.3 8.7 6 8.7 c 6.7 8.7 7.3 9.3 7.3 10 c f\n";
  } else {
    f.content +=
        "10 2 m 10 9 l S\n6 9 m 14 9 l 14 11 l 12 12 l 12 16 l 13.5 17 l 13.5 18.5 l 6.5 18.5 l 6.5 17 l 8 16 l 8 12 "
        "l 6 11 l h f\n";
  }
  return f.finish(icon_box);
}

Drawn draw_stamp(Frame& f) {
  if (const cos::Object* outline = f.dict.get("BFOutline"); outline != nullptr && outline->is_array()) {
    return draw_outline(f, *outline->as_array());
  }
  if (const auto picture = f.dict.get_reference("BFPicture")) return draw_picture(f, *picture);

  const auto name = f.dict.get_name("Name");
  if (!name) return std::nullopt;
  const int rotation = stamp_rotation(f.dict);
  Box box = f.rect;
  if (rotation != 0) {
    double W = f.rect[2] - f.rect[0], H = f.rect[3] - f.rect[1];
    if (rotation == 90 || rotation == 270) std::swap(W, H);
    if (!(W >= 1) || !(H >= 1)) return std::nullopt;
    box = {0, 0, W, H};
  }
  const auto [left, bottom, right, top] = box;
  const double bw = right - left, bh = top - bottom, m = std::fmin(bw, bh);
  const Rgb mark = f.colour.colour().value_or(Rgb{0, 0, 0});
  bool drew_mark = true;
  if (*name == "BFDot") {
    const double cx = (left + right) / 2, cy = (bottom + top) / 2, r = 0.3 * m;
    f.content += fill_color_op(mark) + ellipse_path(cx - r, cy - r, cx + r, cy + r) + "f\n";
  } else if (*name == "BFLine") {
    f.content += fmt::format("{}{} w 1 J\n{} {} m {} {} l S\n", stroke_color_op(mark), num(std::clamp(bh, 0.5, 2.0)),
                             num(left), num(bottom + bh / 2), num(right), num(bottom + bh / 2));
  } else if (*name == "BFCross") {
    f.content += fmt::format("{}{} w 1 J\n{} {} m {} {} l {} {} m {} {} l S\n", stroke_color_op(mark), num(0.12 * m),
                             num(left + 0.18 * bw), num(bottom + 0.18 * bh), num(right - 0.18 * bw),
                             num(top - 0.18 * bh), num(left + 0.18 * bw), num(top - 0.18 * bh),
                             num(right - 0.18 * bw), num(bottom + 0.18 * bh));
  } else if (*name == "BFCheck") {
    f.content += fmt::format("{}{} w 1 J 1 j\n{} {} m {} {} l {} {} l S\n", stroke_color_op(mark), num(0.12 * m),
                             num(left + 0.15 * bw), num(bottom + 0.5 * bh), num(left + 0.4 * bw),
                             num(bottom + 0.2 * bh), num(left + 0.88 * bw), num(bottom + 0.85 * bh));
  } else {
    drew_mark = false;
  }
  if (drew_mark) {
    auto form = f.finish(box);
    if (!form || rotation == 0) return form;
    return with_rotation_matrix(std::move(*form), rotation, f.rect);
  }

  if (!is_true(f.dict, "BFStamp")) return std::nullopt;
  const auto code = stamp_code(*name);
  if (!code) return std::nullopt;
  std::optional<std::string> by_line;
  if (const cos::Object* value = f.dict.get("BFByLine")) {
    if (const cos::String* s = value->as_string()) by_line = cos::decode_text_string(s->bytes);
  }
  const Rgb colour = f.colour.colour().value_or(stamp_colour(*code));
  f.content.clear();
  cos::Stream form = standard_stamp_appearance(*code, box, colour, by_line, f.opacity, std::move(f.resources));
  return with_rotation_matrix(std::move(form), rotation, f.rect);
}

}  // namespace quill::annot::detail
