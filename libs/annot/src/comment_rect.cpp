#include "annot/comment_rect.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "annot/edit_frame.hpp"
#include "annot/install.hpp"
#include "annot/limits.hpp"
#include "annot/redraw.hpp"

namespace quill::annot {

namespace {

bool usable(double value) { return std::isfinite(value) && std::abs(value) < max_coordinate; }

// The leader line's margin: half the border and the size of its ending.
double leader_margin(const cos::Dictionary& dict) {
  double half = 0.5, ending = 9;
  if (const cos::Object* bs = dict.get("BS")) {
    if (const cos::Dictionary* style = bs->dictionary_or_stream_dict()) {
      if (const cos::Object* w = style->get("W"); w && w->as_number()) {
        const double width = std::max(*w->as_number(), 0.0);
        half = width / 2;
        ending = 3 * width + 6;
      }
    }
  }
  return half + ending + 1;
}

// The six numbers of a direct /CL (start, knee, end); none otherwise.
std::optional<std::vector<double>> callout_line(const cos::Dictionary& dict) {
  const cos::Object* cl = dict.get("CL");
  if (cl == nullptr || !cl->is_array()) return std::nullopt;
  std::vector<double> numbers;
  for (const cos::Object& element : *cl->as_array())
    if (const auto n = element.as_number()) numbers.push_back(*n);
  if (numbers.size() != 6) return std::nullopt;
  return numbers;
}

}  // namespace

Box normalised(const Box& rect) {
  return {std::min(rect[0], rect[2]), std::min(rect[1], rect[3]), std::max(rect[0], rect[2]),
          std::max(rect[1], rect[3])};
}

std::expected<void, AnnotError> set_comment_rect(cos::Document& document, cos::ObjectId id, const Box& rect,
                                                 const EditMeta& meta, RefreshMode mode) {
  const Box box = normalised(rect);
  const auto [left, bottom, right, top] = box;
  if (!std::ranges::all_of(box, usable) || right - left < 1 || top - bottom < 1)
    return std::unexpected(AnnotError::invalid("invalid rectangle (too small)"));
  cos::Dictionary saved = annotation_dict(document, id.number);
  if (mode == RefreshMode::Checked) {
    if (auto drawable = check_redraw(document, saved); !drawable) return drawable;
  }

  Box outer = box;
  std::optional<cos::Array> line, insets;
  if (const auto cl = callout_line(saved)) {
    const double x0 = (*cl)[0], y0 = (*cl)[1], xk = (*cl)[2], yk = (*cl)[3];
    const double middle = (bottom + top) / 2, centre = (left + right) / 2;
    double xe = centre, ye = yk > top ? top : bottom;
    if (xk < left) xe = left, ye = middle;
    else if (xk > right) xe = right, ye = middle;
    const double r = leader_margin(saved);
    outer = {std::min(left, std::min(x0, xk) - r), std::min(bottom, std::min(y0, yk) - r),
             std::max(right, std::max(x0, xk) + r), std::max(top, std::max(y0, yk) + r)};
    line = real_array({x0, y0, xk, yk, xe, ye});
    insets = real_array({left - outer[0], bottom - outer[1], outer[2] - right, outer[3] - top});
  }
  auto written = rewrite_annotation(document, id, meta, [&](cos::Dictionary& dict) {
    dict.set("Rect", cos::Object(real_array({outer[0], outer[1], outer[2], outer[3]})));
    if (line) {
      dict.set("CL", cos::Object(std::move(*line)));
      dict.set("RD", cos::Object(std::move(*insets)));
    } else {
      dict.remove("RD");
    }
  });
  if (!written) return written;
  if (mode == RefreshMode::Checked) return refresh_appearance_or_restore(document, id, std::move(saved));
  if (auto drawn = regenerate_appearance(document, id); !drawn) {
    document.set_object(id.number, id.generation, cos::Object(std::move(saved)));
    return drawn;
  }
  return {};
}

}  // namespace quill::annot
