// Shaping one row of text with a given font file: bidirectional runs in
// visual order, each shaped with the font's own layout tables, glyphs
// positioned in ems from the row's start. A pure function; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quill::fonts {

struct PositionedGlyph {
  std::string text;            // the cluster's text on its first glyph; empty on the others
  double x = 0;                // ems from the row's start (pen plus offset)
  double y = 0;                // ems (the glyph's vertical offset)
  std::uint32_t glyph_id = 0;  // never 0
};

struct ShapedRow {
  std::vector<PositionedGlyph> glyphs;  // visual order, left to right
  double advance = 0;                   // ems
};

// Errors: "shape one bounded text row at a time" (over 262,144 bytes or a
// line break), a message on a file that is not a TrueType/OpenType font,
// "the source subset has no contextual substitution tables; select its full
// font" (text that needs contextual shaping and a font without GSUB),
// "the full font lacks a required contextual glyph; choose the complete source
// face" (glyph 0), "shaped row exceeds its geometry budget".
std::expected<ShapedRow, std::string> shape_text_row(std::span<const std::uint8_t> font_file, std::string_view text);

}  // namespace quill::fonts
