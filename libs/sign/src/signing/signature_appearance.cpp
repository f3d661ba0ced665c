#include "sign/signature_appearance.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <annot/smooth_ink.hpp>
#include <cos/utf8.hpp>
#include <fmt/format.h>
#include <fonts/builtin_faces.hpp>
#include <fonts/font_coverage.hpp>
#include <fonts/line_wrap.hpp>
#include <fonts/standard_font_dictionary.hpp>
#include <fonts/loaded_font.hpp>
#include <fonts/text_width.hpp>
#include <fonts/type0_writer.hpp>
#include <fonts/typed_signature.hpp>
#include <fonts/undrawn_char.hpp>
#include <fonts/win_ansi.hpp>

#include "sign/appearance_text.hpp"
#include "sign/name.hpp"
#include "sign/signature_values.hpp"
#include "sign/signing_utilities.hpp"

namespace quill::sign {

namespace {

constexpr std::size_t max_graphic_points = 300000;
constexpr std::uint32_t max_image_side = 8192;
constexpr std::uint64_t max_image_pixels = 16777216;

std::unexpected<SignError> graphic_error(std::string detail) {
  return std::unexpected(SignError::signing("the signature graphic " + detail));
}

bool is_line_control(char32_t c) { return c == '\t' || c == '\n' || c == '\r'; }

std::optional<char32_t> first_outside_win_ansi(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = cos::utf8::next(text, pos);
    if (!is_line_control(c) && !fonts::win_ansi_byte(c)) return c;
  }
  return std::nullopt;
}

struct Box {
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = std::numeric_limits<double>::infinity();
  double max_x = -std::numeric_limits<double>::infinity();
  double max_y = -std::numeric_limits<double>::infinity();
  bool any = false;
  void add(const GraphicPoint& p) {
    min_x = std::min(min_x, p.x), min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x), max_y = std::max(max_y, p.y);
    any = true;
  }
};

// The smoothed stroke as in ink comments: for each segment the two control
// points and the end point.
std::vector<GraphicPoint> smooth_points(const std::vector<GraphicPoint>& points) {
  std::vector<annot::Point> stroke;
  stroke.reserve(points.size());
  for (const GraphicPoint& p : points) stroke.push_back({p.x, p.y});
  std::vector<GraphicPoint> out;
  for (const annot::InkSegment& s : annot::smooth_ink_points(stroke)) {
    out.push_back({s.control1.x, s.control1.y});
    out.push_back({s.control2.x, s.control2.y});
    out.push_back({s.end.x, s.end.y});
  }
  return out;
}

Result<Box> bounding_box(const std::vector<const std::vector<GraphicPoint>*>& paths) {
  Box box;
  for (const auto* path : paths) {
    for (const GraphicPoint& p : *path) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return graphic_error("has a point that isn't a number");
      box.add(p);
    }
  }
  if (!box.any) return graphic_error("is empty");
  if (!std::isfinite(box.max_x - box.min_x) || !std::isfinite(box.max_y - box.min_y))
    return graphic_error("is too large");
  return box;
}

Result<std::string> stroke_content(const Strokes& strokes, double bx, double by, double m) {
  std::size_t total = 0;
  for (const auto& stroke : strokes.strokes) total += stroke.size();
  if (total > max_graphic_points)
    return graphic_error(fmt::format("has {} points; at most {}", total, max_graphic_points));
  std::vector<std::vector<GraphicPoint>> curves;
  std::vector<const std::vector<GraphicPoint>*> all;
  for (const auto& stroke : strokes.strokes) curves.push_back(smooth_points(stroke));
  for (std::size_t i = 0; i < curves.size(); ++i) {
    all.push_back(&strokes.strokes[i]);
    all.push_back(&curves[i]);
  }
  auto box = bounding_box(all);
  if (!box) return std::unexpected(box.error());
  const double w = box->max_x - box->min_x;
  const double h = box->max_y - box->min_y;
  double k = std::min(bx / std::max(w, 1e-9), by / std::max(h, 1e-9));
  const double t = std::min(std::max(0.01 * k, 0.3), 4.0);
  const double sx = std::max(bx - t, 0.0);
  const double sy = std::max(by - t, 0.0);
  k = std::min(sx / std::max(w, 1e-9), sy / std::max(h, 1e-9));
  const double left = (sx - w * k) / 2 + t / 2 + m;
  const double bottom = (sy - h * k) / 2 + t / 2 + m;
  auto point = [&](const GraphicPoint& p) {
    return appearance_point_text(p.x, p.y, box->min_x, box->min_y, k, left, bottom);
  };
  std::string out = fmt::format("q 0 G {} w 1 J 1 j\n", format_number(t));
  for (std::size_t i = 0; i < strokes.strokes.size(); ++i) {
    const auto& stroke = strokes.strokes[i];
    if (stroke.empty()) continue;
    out += point(stroke.front()) + " m\n";
    if (stroke.size() == 1) {
      out += point(stroke.front()) + " l\n";
    } else {
      const auto& curve = curves[i];
      for (std::size_t j = 0; j + 2 < curve.size(); j += 3)
        out += point(curve[j]) + " " + point(curve[j + 1]) + " " + point(curve[j + 2]) + " c\n";
    }
    out += "S\n";
  }
  out += "Q\n";
  return out;
}

Result<std::string> outline_content(const Outlines& outlines, double bx, double by, double m) {
  std::vector<const std::vector<GraphicPoint>*> drawn;
  std::size_t total = 0;
  for (const auto& outline : outlines.outlines) {
    if (outline.size() > 2) drawn.push_back(&outline);
    total += outline.size();
  }
  if (drawn.empty()) return graphic_error("has no outline that encloses anything");
  if (total > max_graphic_points)
    return graphic_error(fmt::format("has {} points; at most {}", total, max_graphic_points));
  auto box = bounding_box(drawn);
  if (!box) return std::unexpected(box.error());
  const double w = box->max_x - box->min_x;
  const double h = box->max_y - box->min_y;
  const double k = std::min(bx / std::max(w, 1e-9), by / std::max(h, 1e-9));
  const double left = (bx - w * k) / 2 + m;
  const double bottom = (by - h * k) / 2 + m;
  std::string out = "q 0 g\n";
  for (const auto* outline : drawn) {
    for (std::size_t j = 0; j < outline->size(); ++j) {
      const GraphicPoint& p = (*outline)[j];
      out += appearance_point_text(p.x, p.y, box->min_x, box->min_y, k, left, bottom) + (j == 0 ? " m\n" : " l\n");
    }
    out += "h\n";
  }
  out += "f\nQ\n";
  return out;
}

Result<std::string> image_content(cos::Document& document, const Image& image, double bx, double by, double m,
                                  cos::ObjectId& image_id) {
  if (image.width < 1 || image.height < 1 || image.width > max_image_side || image.height > max_image_side ||
      std::uint64_t{image.width} * image.height > max_image_pixels)
    return graphic_error(fmt::format("image is {} x {} pixels; at most {} per side and 16 megapixels", image.width,
                                     image.height, max_image_side));
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  if (!image.rgba || image.rgba->size() != pixels * 4) return graphic_error("image's pixels don't match its size");
  std::vector<std::uint8_t> rgb;
  std::vector<std::uint8_t> alpha;
  rgb.reserve(pixels * 3);
  alpha.reserve(pixels);
  bool translucent = false;
  for (std::uint64_t i = 0; i < pixels; ++i) {
    const std::uint8_t* px = image.rgba->data() + i * 4;
    rgb.insert(rgb.end(), px, px + 3);
    alpha.push_back(px[3]);
    translucent = translucent || px[3] != 255;
  }
  cos::Dictionary dict = image_xobject_dictionary(image.width, image.height, "DeviceRGB");
  if (translucent) {
    const std::uint32_t mask =
        document.add_object(cos::Object(cos::Stream::new_flate(image_xobject_dictionary(image.width, image.height, "DeviceGray"), alpha)));
    dict.set("SMask", cos::Object::reference(mask));
  }
  image_id = cos::ObjectId{document.add_object(cos::Object(cos::Stream::new_flate(std::move(dict), rgb))), 0};
  const double k = std::min(bx / std::max<double>(image.width, 1e-9), by / std::max<double>(image.height, 1e-9));
  const double dw = k * image.width;
  const double dh = k * image.height;
  return fmt::format("q {} 0 0 {} {} {} cm /Im1 Do Q\n", format_number(dw), format_number(dh),
                     format_number(m + (bx - dw) / 2), format_number(m + (by - dh) / 2));
}

struct ValueToCheck {
  bool shown;
  const std::string* value;
  std::string_view description;
};

}  // namespace

std::optional<std::pair<std::string, char32_t>> first_unencodable_label(const AppearanceLabels& labels) {
  const std::pair<const char*, const std::string*> captions[] = {{"signed_by", &labels.signed_by},
                                                                 {"distinguished_name", &labels.distinguished_name},
                                                                 {"reason", &labels.reason},
                                                                 {"location", &labels.location},
                                                                 {"date", &labels.date}};
  for (const auto& [key, text] : captions) {
    if (auto c = first_outside_win_ansi(*text)) return std::pair{std::string(key), *c};
  }
  return std::nullopt;
}

Result<cos::Stream> build_signature_appearance(cos::Document& document, const std::array<double, 4>& rect,
                                               const std::string& signer_name, const Certificate& signer,
                                               const SignOptions& options) {
  const double w = std::max(rect[2] - rect[0], 0.0);
  const double h = std::max(rect[3] - rect[1], 0.0);
  const double m = std::min(std::max(0.06 * h, 1.0), 6.0);
  const bool visible = w > 1 && h > 1;
  const std::string subject = format_distinguished_name(signer.subject);
  const std::string reason = options.reason.value_or("");
  const std::string location = options.location.value_or("");

  bool use_inter = false;
  if (visible) {
    const ValueToCheck values[] = {{options.show_name, &signer_name, "the signer's name"},
                                   {options.show_subject, &subject, "the certificate's subject"},
                                   {options.show_reason && options.reason, &reason, "the reason"},
                                   {options.show_location && options.location, &location, "the location"}};
    const fonts::BuiltinFont* inter = fonts::inter_regular_face();
    for (const ValueToCheck& value : values) {
      if (!value.shown || !first_outside_win_ansi(*value.value)) continue;
      std::size_t pos = 0;
      while (pos < value.value->size()) {
        const std::size_t start = pos;
        const char32_t c = cos::utf8::next(*value.value, pos);
        if (c == '\n' || c == '\r') continue;
        if (!inter || !fonts::font_file_covers_text(inter->bytes, value.value->substr(start, pos - start))) {
          const std::string context = fmt::format("{} of the visible signature", value.description);
          return std::unexpected(SignError::unsupported(fmt::format("{}; sign without a visible appearance, or leave {} out of it",
                                                                    fonts::unsupported_char_message(context, c),
                                                                    value.description)));
        }
      }
      use_inter = true;
    }
    if (options.show_labels) {
      const std::pair<bool, std::pair<const char*, const std::string*>> captions[] = {
          {options.show_name, {"signed_by", &options.labels.signed_by}},
          {options.show_subject, {"distinguished_name", &options.labels.distinguished_name}},
          {options.show_reason && !reason.empty(), {"reason", &options.labels.reason}},
          {options.show_location && !location.empty(), {"location", &options.labels.location}},
          {options.show_date, {"date", &options.labels.date}}};
      for (const auto& [shown, caption] : captions) {
        if (!shown) continue;
        if (auto c = first_outside_win_ansi(*caption.second)) {
          const std::string context = fmt::format("the {} label of the visible signature", caption.first);
          return std::unexpected(SignError::unsupported(fmt::format(
              "{}; pass that label in Western European characters, or leave the labels out of the visible signature",
              fonts::unsupported_char_message(context, *c))));
        }
      }
    }
  }

  auto caption = [&](const std::string& label) { return options.show_labels ? label : std::string(); };
  std::vector<std::string> lines;
  if (options.show_name) {
    lines.push_back(caption(options.labels.signed_by));
    lines.push_back(signer_name);
  }
  if (options.show_subject) lines.push_back(caption(options.labels.distinguished_name) + subject);
  if (options.show_reason && !reason.empty()) lines.push_back(caption(options.labels.reason) + reason);
  if (options.show_location && !location.empty()) lines.push_back(caption(options.labels.location) + location);
  if (options.show_date) lines.push_back(caption(options.labels.date) + format_pdf_date(options.date));
  std::erase_if(lines, [](const std::string& line) { return line.empty(); });

  cos::Dictionary font_resources;
  std::string font_name = "Helv";
  std::optional<fonts::LoadedFont> inter_font;
  if (visible && use_inter) {
    const fonts::BuiltinFont* inter = fonts::inter_regular_face();
    auto key = fonts::embed_font_file(document, font_resources, inter->bytes, "Inter");
    if (!key) return std::unexpected(SignError::signing("failed to embed signature font: " + key.error()));
    auto font_dict = document.get_dictionary(font_resources.get(*key) ? *font_resources.get(*key) : cos::Object());
    if (!font_dict) return std::unexpected(SignError::signing("embedded signature font dictionary not found"));
    inter_font = fonts::load_pdf_font(document, *font_dict);
    font_name = *key;
  } else {
    font_resources.set("Helv", cos::Object(fonts::standard_font_dictionary("Helvetica")));
  }

  std::string content;
  std::optional<cos::ObjectId> image_id;
  if (visible) {
    const auto wrap = [&](const std::string& text, double size, double width) {
      return inter_font ? wrap_inter_lines(text, size, width) : fonts::wrap_helvetica_lines(text, size, width);
    };
    const auto text_width = [&](const std::string& text, double size) {
      return inter_font ? fonts::inter_text_width(text, size) : fonts::helvetica_text_width(text, size);
    };
    const auto draw = [&](const std::string& line, double size, double x, double y) {
      return fmt::format("/{} {} Tf 1 0 0 1 {} {} Tm {} Tj\n", font_name, format_number(size), format_number(x),
                         format_number(y), appearance_label_string(inter_font ? &*inter_font : nullptr, line));
    };
    const bool has_graphic = options.graphic.has_value();
    const std::size_t n = lines.size();
    double text_x = m;
    double wrap_width = std::max(w - 2 * m, 1.0);
    double area = w;
    if ((has_graphic && n > 0) || (!has_graphic && options.show_name)) {
      area = w / 2;
      text_x = w / 2 + m;
      wrap_width = std::max(w / 2 - 2 * m, 1.0);
    }
    if (has_graphic) {
      const double bx = std::max(area - 2 * m, 0.0);
      const double by = std::max(h - 2 * m, 0.0);
      Result<std::string> picture = std::visit(
          [&](const auto& graphic) -> Result<std::string> {
            using T = std::decay_t<decltype(graphic)>;
            if constexpr (std::is_same_v<T, Strokes>) return stroke_content(graphic, bx, by, m);
            else if constexpr (std::is_same_v<T, Outlines>) return outline_content(graphic, bx, by, m);
            else {
              cos::ObjectId id;
              auto drawn = image_content(document, graphic, bx, by, m, id);
              if (drawn) image_id = id;
              return drawn;
            }
          },
          *options.graphic);
      if (!picture) return std::unexpected(picture.error());
      content += *picture;
    }
    content += "BT\n0 g\n";
    if (!has_graphic && options.show_name) {
      const double name_width = std::max(w / 2 - 2 * m, 1.0);
      const double s = std::max(
          std::min(name_width / std::max(text_width(signer_name, 1.0), 0.01), std::min(0.4 * h, 36.0)), 4.0);
      const auto name_lines = wrap(signer_name, s, name_width);
      const double count = static_cast<double>(name_lines.size());
      for (std::size_t j = 0; j < name_lines.size(); ++j)
        content += draw(name_lines[j], s, m, (count * s * 1.1 + h) / 2 - 0.85 * s - j * 1.1 * s);
    }
    double s = std::min(h / (std::max<double>(n, 1) * 1.15), 12.0);
    std::vector<std::string> wrapped;
    for (;;) {
      wrapped.clear();
      for (const std::string& line : lines) {
        for (std::string& piece : wrap(line, s, wrap_width)) wrapped.push_back(std::move(piece));
      }
      if (s <= 3 || h - 2 * m >= wrapped.size() * s * 1.15) break;
      s *= 0.9;
    }
    for (std::size_t j = 0; j < wrapped.size(); ++j)
      content += draw(wrapped[j], s, text_x, (h - m) - 0.9 * s - j * 1.15 * s);
    content += "ET\n";
  }

  cos::Dictionary resources;
  resources.set("Font", cos::Object(std::move(font_resources)));
  if (image_id) {
    cos::Dictionary xobjects;
    xobjects.set("Im1", cos::Object(*image_id));
    resources.set("XObject", cos::Object(std::move(xobjects)));
  }
  cos::Dictionary dict;
  dict.set("Type", cos::Object::new_name("XObject"));
  dict.set("Subtype", cos::Object::new_name("Form"));
  dict.set("BBox", cos::Object(cos::Array{cos::Object(0), cos::Object(0), cos::Object(w), cos::Object(h)}));
  dict.set("Resources", cos::Object(std::move(resources)));
  return cos::Stream::new_flate(std::move(dict), content);
}

}  // namespace quill::sign
