// From a page's captured glyphs to its page text: glyphs are sorted into
// groups that share a reading frame (curved runs, text at an angle, and one
// group per quadrant of upright, sideways and upside-down text), each group
// is laid out, and the layouts are merged into one reading order, angled and
// curved text slotted in line by line where an ordinary reading reaches it.
#pragma once

#include <vector>

#include "render/page_text.hpp"
#include "render/text_glyph.hpp"

namespace quill::render {

// `width` and `height` are the page's displayed size. Consumes the glyphs.
PageText group_and_assemble(std::vector<TextGlyph> glyphs, float width, float height);

// Whether glyph `b`, drawn right after `a`, continues a's run: directions
// within 45 degrees, centres level, and b starting less than three glyph
// heights after a's end and not two heights before its start.
bool glyph_continues_run(const TextGlyph& a, const TextGlyph& b);

}  // namespace quill::render
