// Line assembly: the glyphs of one group, given in its reading frame (text
// running left to right, lines following downwards), become lines in reading
// order with word spaces. Overprinted copies are kept once, lines drawn twice
// are dropped, pieces of one line drawn apart are merged, lines gather into
// blocks and the blocks are read column by column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "render/page_text.hpp"

namespace quill::render {

// The three lists have the same length; line numbers start at 0 and grow by
// one per line in output order.
struct TextLayout {
  std::vector<std::size_t> order;  // input positions of the kept glyphs, in reading order
  std::vector<std::uint32_t> word_line;
  std::vector<bool> space_before;  // false for the first entry of a line
};

// Reads `text` and `bounds` (the reading-frame box) of each glyph. Pure.
TextLayout assemble_text_layout(std::span<const TextWord> glyphs);

}  // namespace quill::render
