// The order of one line's glyphs and the word spaces between them: left to
// right in the line's reading frame, overlapping texts kept together instead
// of interleaved, zero-width marks slotted in by position, right-to-left
// script brought into logical order; a word space wherever a gap is wider
// than the line's own letter gap allows.
#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "render/page_text.hpp"

namespace quill::render {

struct LineOrder {
  std::vector<std::size_t> order;  // positions, in reading order
  std::vector<bool> space_before;  // the first entry's is false
};

// `glyphs[kept[p]]` is the glyph at position p, its bounds in the reading
// frame. `ranges` are [first, end) position ranges: the line's own range
// first, then the ranges merged into it. `height` is the line's height.
LineOrder order_line(std::span<const TextWord> glyphs, std::span<const std::size_t> kept,
                     std::span<const std::pair<std::size_t, std::size_t>> ranges, float height);

}  // namespace quill::render
