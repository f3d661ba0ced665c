// Glyphs of font files as flattened contours with a bounded number of
// points, in ems, y up, origin at the glyph origin. Unhinted, at a variable
// font's default instance. Every function works on its own copy of the font
// reader and may run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "fonts/script_faces.hpp"

namespace quill::fonts {

struct OutlinePoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const OutlinePoint&, const OutlinePoint&) = default;
};

// A closed polygon of at least 3 points.
using Contour = std::vector<OutlinePoint>;

struct GlyphOutline {
  std::vector<Contour> contours;
  double advance = 0;  // ems
  // Bounds of all points; with no point: 0, 0, advance, 0.
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};

enum class OutlineError : std::uint8_t {
  NoFace = 0,      // the script has no built-in face
  Unusable = 1,    // no usable glyph (not a font, unmapped, bad advance, no outline, non-finite point)
  TooComplex = 2,  // over the point budget or more than 256 contours
};

// Collects a glyph's drawing commands (font units) as points: a point (x, y)
// is stored as (x*s + k*(y*s) + dx, y*s). Curves become 8 straight segments.
// A contour of fewer than 3 points is dropped when it is finished. Each
// stored point counts against the budget; a point over it is not stored and
// sets the overflow flag.
class OutlinePen {
 public:
  explicit OutlinePen(std::size_t budget) : budget_(budget) {}

  double scale = 1;  // s
  double shear = 0;  // k
  double dx = 0;

  void move_to(double x, double y);
  void line_to(double x, double y);
  void quad_to(double cx, double cy, double x, double y);
  void curve_to(double c1x, double c1y, double c2x, double c2y, double x, double y);
  // Finishes the current contour, as move_to does, without a new point.
  void close();

  bool overflow() const { return overflow_; }
  const std::vector<Contour>& contours() const { return contours_; }
  std::vector<Contour> take_contours() { return std::move(contours_); }

 private:
  OutlinePoint transform(double x, double y) const;
  void store(OutlinePoint p);
  OutlinePoint last() const;

  std::vector<Contour> contours_;
  Contour current_;
  std::size_t stored_ = 0;
  std::size_t budget_;
  bool overflow_ = false;
};

// The glyph of a font file, with the caller's advance (ems) stored unchanged.
std::expected<GlyphOutline, OutlineError> outline_glyph(std::span<const std::uint8_t> font_file,
                                                        std::uint32_t glyph_id, double advance);

// The glyph that the font's character map gives the character; its advance
// must be above 0 and at most 2 ems.
std::expected<GlyphOutline, OutlineError> outline_char(std::span<const std::uint8_t> font_file, char32_t c);

// A glyph of a built-in script face as shaping produced it: advances of 0 to
// 8 ems; a glyph without outline gives no contours.
std::expected<GlyphOutline, OutlineError> outline_script_glyph(FallbackScript script, std::uint32_t glyph_id);

}  // namespace quill::fonts
