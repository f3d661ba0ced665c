#pragma once
// The shared state of one appearance being drawn: the common values read
// before drawing, the growing content and its budget, and the drawing of each
// comment kind.

#include <optional>
#include <string>

#include <cos/object.hpp>

#include "annot/appearance.hpp"
#include "annot/colour.hpp"
#include "annot/limits.hpp"
#include "annot/number_format.hpp"

namespace quill::annot::detail {

struct Frame {
  const cos::Dictionary& dict;
  std::string subtype;
  Box rect{};
  bool cloudy = false;
  double opacity = 1;
  ColorEntry colour;
  double width = 1;
  std::string content;
  cos::Dictionary resources;
  std::uint64_t ops = 0;

  // Counts n path operators; false once the content or operators pass the budget.
  bool spend(std::uint64_t n) {
    ops += n;
    return within_budget();
  }
  bool within_budget() const {
    return ops <= appearance_operator_budget && content.size() <= appearance_content_budget;
  }
  // The form over the box; none past the budget, so nothing oversized is compressed.
  std::optional<cos::Stream> finish(const Box& box) {
    if (!within_budget()) return std::nullopt;
    return form_xobject(box, content, std::move(resources));
  }
  std::optional<cos::Stream> finish() { return finish(rect); }
};

using Drawn = std::optional<cos::Stream>;

inline std::string num(double v) { return fmt_number(v); }

Drawn draw_markup(Frame& f);
Drawn draw_redact(Frame& f);
Drawn draw_ink(Frame& f);
Drawn draw_caret(Frame& f);
Drawn draw_square_circle(Frame& f);
Drawn draw_line(Frame& f);
Drawn draw_poly(Frame& f);
Drawn draw_note(Frame& f);
Drawn draw_attachment(Frame& f);
Drawn draw_stamp(Frame& f);
Drawn draw_free_text(Frame& f);

// Appends the Catmull-Rom curves; false once the budget is spent.
bool append_smooth_ink(Frame& f, const std::vector<Point>& points);
bool append_cloud(Frame& f, const std::vector<Point>& points, double r);

}  // namespace quill::annot::detail
