#include "annot/restyle.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "annot/appearance.hpp"
#include "annot/building_blocks.hpp"
#include "annot/creation.hpp"
#include "annot/edit_frame.hpp"
#include "annot/limits.hpp"
#include "annot/number_format.hpp"
#include "annot/redraw.hpp"
#include "annot/rich_text.hpp"

namespace quill::annot {

namespace {

constexpr double colour_limit = 10'000'000;

double clamped(double value) { return std::clamp(value, 0.0, 1.0); }

// How many line endings the comment has: two for lines and polylines, one
// for a callout, none otherwise.
std::size_t ending_count(const cos::Dictionary& dict, std::string_view subtype) {
  if (subtype == "Line" || subtype == "PolyLine") return 2;
  if (subtype == "FreeText" && dict.get("CL") != nullptr) return 1;
  return 0;
}

bool valid(const StyleChange& change) {
  if (change.colour && !std::ranges::all_of(*change.colour, [](double c) {
        return std::isfinite(c) && std::abs(c) < colour_limit;
      }))
    return false;
  if (change.opacity && !std::isfinite(*change.opacity)) return false;
  return !change.width || std::isfinite(*change.width);
}

// Room for the endings of a line or polyline around its points.
void widen_for_endings(cos::Dictionary& dict) {
  const std::string subtype = name_text(dict.get_name("Subtype").value_or(""));
  if (subtype != "Line" && subtype != "PolyLine") return;
  const auto codes = line_endings_of(dict);
  if (!codes || std::ranges::all_of(*codes, [](std::uint8_t c) { return c == 0; })) return;
  const auto points = dict_points(dict, subtype == "Line" ? "L" : "Vertices");
  const cos::Object* rect = dict.get("Rect");
  if (!points || points->empty() || rect == nullptr || !rect->is_array()) return;
  std::vector<double> old;
  for (const cos::Object& n : *rect->as_array())
    if (const auto v = n.as_number()) old.push_back(*v);
  if (old.size() < 4) return;
  double left = points->front().x, bottom = points->front().y, right = left, top = bottom;
  for (const Point& p : *points) {
    left = std::min(left, p.x), bottom = std::min(bottom, p.y);
    right = std::max(right, p.x), top = std::max(top, p.y);
  }
  const double m = 3.5 * border_width(dict) + 7;
  const std::vector<double> wide = {std::min(old[0], left - m), std::min(old[1], bottom - m),
                                    std::max(old[2], right + m), std::max(old[3], top + m)};
  if (!std::equal(wide.begin(), wide.end(), old.begin())) dict.set("Rect", cos::Object(real_array(wide)));
}

}  // namespace

std::expected<void, AnnotError> apply_style(cos::Document& document, cos::ObjectId id, const StyleChange& change,
                                            bool free_text, const EditMeta& meta) {
  return rewrite_annotation(document, id, meta, [&](cos::Dictionary& dict) {
    if (change.colour) {
      const Rgb rgb{clamped((*change.colour)[0]), clamped((*change.colour)[1]), clamped((*change.colour)[2])};
      if (free_text) {
        dict.set("DA", cos::Object::new_string(fmt::format("{} {} {} rg /Helv {} Tf", fmt_number(rgb[0]),
                                                           fmt_number(rgb[1]), fmt_number(rgb[2]),
                                                           fmt_number(parse_da(dict).font_size))));
        rich_text_for_text_box(dict);
      } else {
        dict.set("C", cos::Object(rgb_array(rgb)));
      }
    }
    if (change.opacity) {
      const double opacity = clamped(*change.opacity);
      if (opacity < 1) dict.set("CA", cos::Object(opacity));
      else dict.remove("CA");
    }
    if (change.width) {
      cos::Dictionary style;
      if (const cos::Object* bs = dict.get("BS"))
        if (const cos::Dictionary* old = bs->dictionary_or_stream_dict()) style = old->clone();
      style.set("W", cos::Object(std::max(*change.width, 0.0)));
      dict.set("BS", cos::Object(std::move(style)));
      dict.remove("Border");
    }
    if (change.endings && !change.endings->empty()) {
      const auto& endings = *change.endings;
      if (endings.size() == 1) dict.set("LE", cos::Object::new_name(line_ending_name(endings[0])));
      else dict.set("LE", cos::Object(line_endings_array(endings[0], endings[1])));
    }
    widen_for_endings(dict);
  });
}

std::expected<void, AnnotError> restyle_comment(cos::Document& document, std::uint64_t page_index,
                                                std::uint64_t comment_index, const StyleChange& change,
                                                const EditMeta& meta) {
  auto at = locate_comment(document, page_index, comment_index);
  if (!at) return std::unexpected(at.error());
  if (auto unlocked = refuse_locked(document, at->annotation); !unlocked) return unlocked;
  cos::Dictionary saved = annotation_dict(document, at->annotation.number);
  const std::string subtype = name_text(saved.get_name("Subtype").value_or(""));
  if (!annot_build_appearance(saved)) return std::unexpected(AnnotError::cannot_restyle(subtype));
  if (!valid(change)) return std::unexpected(AnnotError::invalid("invalid style"));
  if (const std::size_t count = ending_count(saved, subtype); change.endings && (count == 0 || change.endings->size() != count))
    return std::unexpected(AnnotError::invalid("this comment has no line endings to change"));
  if (auto drawable = check_redraw(document, saved); !drawable) return drawable;
  if (auto written = apply_style(document, at->annotation, change, subtype == "FreeText", meta); !written)
    return written;
  return refresh_appearance_or_restore(document, at->annotation, std::move(saved));
}

}  // namespace quill::annot
