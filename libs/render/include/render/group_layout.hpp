// Laying out one group of a page's glyphs: each glyph gets a box in the
// group's reading frame (text running left to right, lines downwards), the
// line assembly orders them, and the positions are mapped back to page glyph
// indices.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "render/text_glyph.hpp"

namespace quill::render {

struct GroupLayout {
  std::vector<std::size_t> order;  // page glyph indices of the kept glyphs, in reading order
  std::vector<std::uint32_t> word_line;
  std::vector<bool> space_before;
  float top = 0;  // the smallest bounds y0 of the group's glyphs; +inf for none
  std::optional<std::uint8_t> quadrant;  // present for a quadrant group
};

// Glyphs set along a path, each with its own direction, in drawing order.
struct CurvedRun {
  std::vector<std::size_t> glyphs;
};

// Rotated glyphs sharing one direction, in drawing order.
struct DirectionGroup {
  std::array<double, 2> direction{1.0, 0.0};
  std::vector<std::size_t> glyphs;
};

using SpecialGroup = std::variant<CurvedRun, DirectionGroup>;

// One frame box per entry of `indices`.
GroupLayout build_group_layout(std::span<const TextGlyph> glyphs, std::span<const std::size_t> indices,
                               std::span<const Rect> frame_boxes, std::optional<std::uint8_t> quadrant);

// Reading-frame boxes of a direction group or a curved run (a curved run's
// glyphs laid one after another on a straight line), then the layout,
// appended to `out`.
void layout_glyph_group(std::span<const TextGlyph> glyphs, const SpecialGroup& group, std::vector<GroupLayout>& out);

// The reading-frame box of a page display box for a quadrant code, on a page
// of displayed size width x height.
Rect quadrant_frame_box(const Rect& bounds, std::uint8_t quadrant, float width, float height);

// Walks the four quadrant groups in code order, laying out each non-empty one.
class QuadrantGroups {
 public:
  QuadrantGroups(std::span<const TextGlyph> glyphs, float width, float height,
                 std::array<std::vector<std::size_t>, 4> lists);
  std::optional<GroupLayout> next();

 private:
  std::span<const TextGlyph> glyphs_;
  float width_;
  float height_;
  std::array<std::vector<std::size_t>, 4> lists_;
  std::uint8_t passed_ = 0;
};

// The layouts of the non-empty quadrant groups, by `top` (stable, total order).
std::vector<GroupLayout> layout_quadrant_groups(std::span<const TextGlyph> glyphs, float width, float height,
                                                std::array<std::vector<std::size_t>, 4> lists);

}  // namespace quill::render
