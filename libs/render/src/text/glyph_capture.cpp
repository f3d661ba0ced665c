#include "render/glyph_capture.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

#include <cos/text_string.hpp>
#include <fmt/format.h>

#include "text/float_narrowing.hpp"
#include "render/text_debug.hpp"
#include "text/unicode_text.hpp"

namespace quill::render {
namespace {

using Matrix = std::array<double, 6>;

struct Vec {
  double x;
  double y;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator*(double s, Vec v) { return {s * v.x, s * v.y}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

// Boxes larger than this are absurd transforms, not text; later stages
// assume glyph-sized boxes.
constexpr double max_glyph_box = 10000.0;

// Type 3 glyphs without a usable width, in thousandths of the text size.
constexpr double fallback_type3_width = 600.0;
// The least width of a glyph measured from its outline.
constexpr double least_outline_width = 500.0;

void write_debug_line(const std::string& line) {
  // A failed write is of no consequence to the capture.
  (void)std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string matrix_text(const Matrix& m) { return fmt::format("[{} {} {} {} {} {}]", m[0], m[1], m[2], m[3], m[4], m[5]); }

// The text in quotes, with quotes, backslashes and control characters escaped.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = unicode::next_code_point(text, pos);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        } else {
          unicode::append_utf8(out, c);
        }
    }
  }
  out += '"';
  return out;
}

// `first` then `second`, as one matrix.
Matrix concat(const Matrix& first, const Matrix& second) {
  return {first[0] * second[0] + first[1] * second[2],
          first[0] * second[1] + first[1] * second[3],
          first[2] * second[0] + first[3] * second[2],
          first[2] * second[1] + first[3] * second[3],
          first[4] * second[0] + first[5] * second[2] + second[4],
          first[4] * second[1] + first[5] * second[3] + second[5]};
}

double glyph_width(const GlyphDrawing& g) {
  if (g.type3) {
    if (g.code <= 255 && std::isfinite(g.type3_width) && g.type3_width > 0) return g.type3_width;
    return fallback_type3_width;
  }
  if (g.declared_width > 0) return g.declared_width;
  return g.outline_width >= least_outline_width ? g.outline_width : least_outline_width;
}

bool is_table_tag(std::string_view tag) {
  return tag == "Table" || tag == "TBody" || tag == "THead" || tag == "TFoot" || tag == "TR" || tag == "TH" ||
         tag == "TD";
}

}  // namespace

TextCapture::TextCapture(TextCaptureOptions options) : options_(std::move(options)) {}

void TextCapture::draw_glyph(const GlyphDrawing& g, GlyphPainting painting) {
  if (suppressed_ || (options_.exclude_images && painting == GlyphPainting::Invisible)) {
    if (pending_text_) span_lost_glyph_ = true;
    return;
  }
  const bool span = pending_text_.has_value();
  const char* kind = g.type3 ? "t3" : "ol";
  if (!g.unicode && !span) {
    if (text_debug_enabled()) {
      write_debug_line(fmt::format("NOUNICODE {} {}\n", kind, matrix_text(concat(g.glyph_transform, g.transform))));
    }
    return;
  }
  std::string text = g.unicode.value_or(std::string());
  if (!span && !unicode::has_printable(text)) return;
  // A ligature glyph is its letters, so that search and copy see words.
  if (auto letters = unicode::ligature_letters(text)) text = std::string(*letters);
  if (text_debug_enabled()) {
    write_debug_line(fmt::format("{} {} transform={} glyph_transform={}\n", kind, quoted(text),
                                 matrix_text(g.transform), matrix_text(g.glyph_transform)));
  }

  const double w = glyph_width(g);
  const Matrix& t = g.transform;
  const Matrix& m = g.glyph_transform;
  const Vec x_axis{t[0] * m[0] + t[2] * m[1], t[1] * m[0] + t[3] * m[1]};
  const Vec y_axis{t[0] * m[2] + t[2] * m[3], t[1] * m[2] + t[3] * m[3]};
  const Vec origin{t[0] * m[4] + t[2] * m[5] + t[4], t[1] * m[4] + t[3] * m[5] + t[5]};
  const Vec d = g.vertical ? Vec{-y_axis.x, -y_axis.y} : x_axis;

  std::array<Vec, 4> corners;
  if (g.vertical) {
    corners = {origin + 800.0 * y_axis, origin + -200.0 * y_axis, origin + w * x_axis + -200.0 * y_axis,
               origin + w * x_axis + 800.0 * y_axis};
  } else {
    corners = {origin + -200.0 * y_axis, origin + w * x_axis + -200.0 * y_axis, origin + w * x_axis + 800.0 * y_axis,
               origin + 800.0 * y_axis};
  }
  for (const Vec& c : corners) {
    if (std::isnan(c.x) || std::isnan(c.y)) return;
  }
  double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
  for (const Vec& c : corners) {
    x0 = c.x < x0 ? c.x : x0;
    x1 = c.x > x1 ? c.x : x1;
    y0 = c.y < y0 ? c.y : y0;
    y1 = c.y > y1 ? c.y : y1;
  }
  TextGlyph glyph;
  glyph.bounds = {narrow_to_float(x0), narrow_to_float(y0), narrow_to_float(x1), narrow_to_float(y1)};
  for (float v : glyph.bounds) {
    if (!std::isfinite(v)) return;
  }
  if (x1 - x0 > max_glyph_box || y1 - y0 > max_glyph_box) return;
  for (std::size_t k = 0; k < 4; ++k) {
    glyph.quad[k] = {narrow_to_float(corners[k].x), narrow_to_float(corners[k].y)};
  }
  double length = std::sqrt(d.x * d.x + d.y * d.y);
  if (!std::isfinite(length)) length = std::hypot(d.x, d.y);  // squares that overflow
  if (length > 0 && std::isfinite(length)) {
    glyph.direction = {d.x / length, d.y / length};
  }
  glyph.direction_f32 = {static_cast<float>(glyph.direction[0]), static_cast<float>(glyph.direction[1])};
  glyph.quadrant = quadrant_code(d.x, d.y);
  glyph.text = std::move(text);
  (span ? pending_glyphs_ : glyphs_).push_back(std::move(glyph));
}

void TextCapture::begin_marked_content(std::string_view tag, std::optional<std::uint32_t> mcid) {
  if (depth_ != std::numeric_limits<std::uint64_t>::max()) ++depth_;
  if (suppressed_) return;
  const bool excluded = (options_.exclude_tables && is_table_tag(tag)) || (options_.exclude_code && tag == "Code") ||
                        (options_.exclude_images && tag == "Figure") ||
                        (mcid && options_.excluded_mcids.contains(*mcid));
  if (excluded) {
    suppressed_ = true;
    suppression_depth_ = depth_;
  }
}

void TextCapture::set_actual_text(std::string_view bytes) {
  if (pending_text_ || suppressed_) return;
  pending_text_ = cos::decode_text_string(bytes);
  pending_depth_ = depth_;
  pending_glyphs_.clear();
}

void TextCapture::end_marked_content() {
  if (pending_text_ && depth_ == pending_depth_) finish_actual_text();
  if (suppressed_ && depth_ == suppression_depth_) suppressed_ = false;
  if (depth_ > 0) --depth_;
}

void TextCapture::finish_actual_text() {
  if (!pending_text_) return;
  std::string text = std::move(*pending_text_);
  pending_text_.reset();
  std::vector<TextGlyph> span_glyphs = std::move(pending_glyphs_);
  pending_glyphs_.clear();

  if (span_lost_glyph_) {
    span_lost_glyph_ = false;
    if (!span_glyphs.empty()) mixed_span_ = true;
    return;
  }
  const bool printable_text = unicode::has_printable(text);
  std::optional<TextGlyph> combined = combine_glyphs(span_glyphs, text);
  if (!combined) {
    for (TextGlyph& g : span_glyphs) {
      if (unicode::has_printable(g.text)) glyphs_.push_back(std::move(g));
    }
    return;
  }
  ActualTextSpan record;
  for (const TextGlyph& g : span_glyphs) {
    if (unicode::has_printable(g.text)) record.pieces.push_back(SpanPiece{g.text, g.bounds});
  }
  if (printable_text) {
    record.replaced = true;
    record.glyph_index = glyphs_.size();
    glyphs_.push_back(std::move(*combined));
  }
  record.text = std::move(text);
  spans_.push_back(std::move(record));
}

TextCapture::Result TextCapture::take() {
  Result result{std::move(glyphs_), std::move(spans_), mixed_span_};
  glyphs_.clear();
  spans_.clear();
  return result;
}

std::optional<TextGlyph> combine_glyphs(std::span<const TextGlyph> glyphs, std::string text) {
  if (glyphs.empty()) return std::nullopt;
  const TextGlyph& first = glyphs.front();
  const Vec d{first.direction[0], first.direction[1]};
  const Vec n{-d.y, d.x};
  const double inf = std::numeric_limits<double>::infinity();
  double amin = inf, amax = -inf, nmin = inf, nmax = -inf;
  for (const TextGlyph& g : glyphs) {
    const Vec e{g.direction[0], g.direction[1]};
    if (dot(d, e) <= 0 || std::fabs(d.x * e.y - d.y * e.x) > direction_tolerance) return std::nullopt;
    for (const Point2& p : g.quad) {
      const Vec v{p[0], p[1]};
      const double along = dot(d, v);
      const double across = dot(n, v);
      if (!std::isnan(along)) {
        amin = std::fmin(amin, along);
        amax = std::fmax(amax, along);
      }
      if (!std::isnan(across)) {
        nmin = std::fmin(nmin, across);
        nmax = std::fmax(nmax, across);
      }
    }
  }
  if (!std::isfinite(amin) || !std::isfinite(amax) || !std::isfinite(nmin) || !std::isfinite(nmax)) return std::nullopt;
  const Vec c1{first.quad[0][0], first.quad[0][1]};
  const Vec c4{first.quad[3][0], first.quad[3][1]};
  const double r = dot(n, c1) - dot(n, c4);
  if (2 * std::fabs(r) < nmax - nmin) return std::nullopt;
  const double v = r >= 0 ? nmax : nmin;
  const double u = r >= 0 ? nmin : nmax;

  TextGlyph out;
  out.direction = first.direction;
  out.quadrant = first.quadrant;
  out.direction_f32 = first.direction_f32;
  out.text = std::move(text);
  const std::array<Vec, 4> corners = {amin * d + v * n, amax * d + v * n, amax * d + u * n, amin * d + u * n};
  float x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
  for (std::size_t k = 0; k < 4; ++k) {
    out.quad[k] = {narrow_to_float(corners[k].x), narrow_to_float(corners[k].y)};
    x0 = std::fmin(x0, out.quad[k][0]);
    y0 = std::fmin(y0, out.quad[k][1]);
    x1 = std::fmax(x1, out.quad[k][0]);
    y1 = std::fmax(y1, out.quad[k][1]);
  }
  out.bounds = {x0, y0, x1, y1};
  return out;
}

}  // namespace quill::render
