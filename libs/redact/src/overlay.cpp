#include "redact/overlay.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include <fonts/literal_string.hpp>
#include <fonts/text_width.hpp>
#include <fonts/win_ansi.hpp>

namespace quill::redact {

namespace {

RedactError too_large() { return RedactError{RedactError::AppearanceTooLarge{}}; }

class Output {
 public:
  explicit Output(std::uint64_t& budget) : budget_(budget) {}

  bool append(std::string_view piece) {
    if (budget_ < piece.size()) return false;
    bytes_ += piece;
    budget_ -= piece.size();
    return true;
  }
  std::uint64_t remaining() const { return budget_; }
  std::string take() { return std::move(bytes_); }

 private:
  std::uint64_t& budget_;
  std::string bytes_;
};

const char* font_resource(MarkFont font) {
  switch (font) {
    case MarkFont::Times:
      return "BFTimes";
    case MarkFont::Courier:
      return "BFCour";
    case MarkFont::Helvetica:
      break;
  }
  return "BFHelv";
}

fonts::StandardFont standard_font(MarkFont font) {
  switch (font) {
    case MarkFont::Times:
      return fonts::StandardFont::TimesRoman;
    case MarkFont::Courier:
      return fonts::StandardFont::Courier;
    case MarkFont::Helvetica:
      break;
  }
  return fonts::StandardFont::Helvetica;
}

bool finite(double v) { return std::isfinite(v); }

// The text of one area; false when the budget or the geometry fails.
bool write_area_text(Output& out, const RedactionMark& mark, const Rect& area, const Colour& colour) {
  const double x0 = area[0], y0 = area[1];
  const double w = area[2] - area[0], h = area[3] - area[1];
  if (!finite(w) || !finite(h)) return false;
  const fonts::StandardFont font = standard_font(mark.font);
  double size = mark.font_size > 0 ? mark.font_size : std::min(0.7 * h, 12.0);
  if (!(mark.font_size > 0)) {
    const double width = fonts::standard_text_width(font, mark.overlay_text, size);
    const double room = w - 2;
    if (width > room && width > 0) size = size * std::max(room, 0.0) / width;
  }
  if (!(size >= 2)) return true;  // too small for text (NaN too)
  const double leading = 1.2 * size;

  std::string line = mark.overlay_text;
  double lines = 1;
  if (mark.repeat) {
    const double step = std::max(fonts::standard_text_width(font, mark.overlay_text + " ", size), 0.01);
    const double per_line = std::max(std::floor((w - 2) / step), 1.0);
    lines = std::max(std::floor(h / leading), 1.0);
    if (!finite(per_line) || !finite(lines)) return false;
    const double remaining = static_cast<double>(out.remaining());
    if (remaining < per_line || remaining < lines) return false;
    const std::uint64_t count = static_cast<std::uint64_t>(per_line);
    const std::uint64_t unit = mark.overlay_text.size() + 1;
    if (count > std::numeric_limits<std::uint64_t>::max() / unit) return false;
    if (count * unit - 1 > out.remaining()) return false;
    line.clear();
    line.reserve(count * unit - 1);
    for (std::uint64_t i = 0; i < count; ++i) {
      if (i > 0) line += ' ';
      line += mark.overlay_text;
    }
  }
  const std::string literal = fonts::pdf_literal_string(fonts::win_ansi_text(line));
  const double literal_bytes = static_cast<double>(literal.size() + 4);
  if (literal_bytes * lines > static_cast<double>(out.remaining())) return false;

  const double advance = fonts::standard_text_width(font, line, size);
  double x = x0 + (w - advance) / 2;
  if (mark.alignment == 0)
    x = x0 + 1;
  else if (mark.alignment == 2)
    x = area[2] - 1 - advance;
  const double first = y0 + (lines * leading + h) / 2 - 0.95 * size;
  if (!finite(advance) || !finite(x) || !finite(first)) return false;

  if (!out.append(fmt::format("q {} {} {} {} re W n BT {} {} {} rg /{} {} Tf ", format_number(x0),
                              format_number(y0), format_number(w), format_number(h), format_number(colour[0]),
                              format_number(colour[1]), format_number(colour[2]), font_resource(mark.font),
                              format_number(size))))
    return false;
  const std::uint64_t count = static_cast<std::uint64_t>(lines);
  for (std::uint64_t i = 0; i < count; ++i) {
    const double baseline = first - static_cast<double>(i) * leading;
    if (!out.append(fmt::format("1 0 0 1 {} {} Tm ", format_number(x), format_number(baseline)))) return false;
    if (!out.append(literal)) return false;
    if (!out.append(" Tj ")) return false;
  }
  return out.append("ET Q\n");
}

}  // namespace

std::string format_number(double value) {
  std::string text = fmt::format("{:.3f}", value);
  while (!text.empty() && text.back() == '0') text.pop_back();
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::expected<OverlayContent, RedactError> build_overlay_content(std::size_t page,
                                                                 std::span<const RedactionMark> marks,
                                                                 std::uint64_t& budget) {
  Output out(budget);
  for (const RedactionMark& mark : marks) {
    if (!mark.fill) continue;
    const Colour& fill = *mark.fill;
    if (!finite(fill[0]) || !finite(fill[1]) || !finite(fill[2])) return std::unexpected(too_large());
    for (const Rect& area : mark.areas)
      for (double v : area)
        if (!finite(v)) return std::unexpected(too_large());
    if (!out.append(fmt::format("q {} {} {} rg\n", format_number(fill[0]), format_number(fill[1]),
                                format_number(fill[2]))))
      return std::unexpected(too_large());
    for (const Rect& area : mark.areas) {
      const double w = area[2] - area[0], h = area[3] - area[1];
      if (!finite(w) || !finite(h)) return std::unexpected(too_large());
      if (!out.append(fmt::format("{} {} {} {} re f\n", format_number(area[0]), format_number(area[1]),
                                  format_number(w), format_number(h))))
        return std::unexpected(too_large());
    }
    if (!out.append("Q\n")) return std::unexpected(too_large());

    if (mark.overlay_text.empty()) continue;
    if (out.remaining() < mark.overlay_text.size() || !finite(mark.font_size) || !finite(mark.text_colour[0]) ||
        !finite(mark.text_colour[1]) || !finite(mark.text_colour[2]))
      return std::unexpected(too_large());
    const Colour colour{std::clamp(mark.text_colour[0], 0.0, 1.0), std::clamp(mark.text_colour[1], 0.0, 1.0),
                        std::clamp(mark.text_colour[2], 0.0, 1.0)};
    for (const Rect& area : mark.areas)
      if (!write_area_text(out, mark, area, colour)) return std::unexpected(too_large());
  }
  return OverlayContent{page, out.take()};
}

}  // namespace quill::redact
