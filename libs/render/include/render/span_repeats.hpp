// Replacement text for the copies of a span. A producer that draws a heading
// twice (once inside a replacement-text span, once again outside it, a
// little offset, for a bold effect) leaves raw glyphs beside the span's
// combined glyph; glyphs that repeat a span's glyphs at almost the same place
// are made to read as the span's replacement text too.
#pragma once

#include <vector>

#include "render/glyph_capture.hpp"

namespace quill::render {

// Cells of the grid in which repeats are looked for, in points.
inline constexpr float span_repeat_cell = 8.0f;

// Rewrites `glyphs`: each repeat of a span with printable replacement text
// becomes one combined glyph (or stays as it was when combining fails); a
// repeat of a span whose replacement text is empty or unprintable is removed.
void replace_span_repeats(std::vector<TextGlyph>& glyphs, const std::vector<ActualTextSpan>& spans);

}  // namespace quill::render
