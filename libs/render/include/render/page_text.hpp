// The extracted text of one page: its units in reading order, the line of
// each and whether a space precedes it. Built once by the text capture, then
// shared read-only.
//
// Coordinates are in page display space: points of the page as displayed
// (after /Rotate and /UserUnit), origin at the top-left corner, y downwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quill::render {

// One unit of page text: the characters of one glyph or of one
// replacement-text span.
struct TextWord {
  std::string text;
  std::array<float, 4> bounds{};  // x0, y0, x1, y1
  // Start on the descent line, end on the descent line, end on the ascent
  // line, start on the ascent line; each (x, y).
  std::array<std::array<float, 2>, 4> quad{};
  std::array<float, 2> direction{1.0f, 0.0f};  // unit vector of the baseline
};

// The three lists always have the same length.
struct PageText {
  std::vector<TextWord> words;
  std::vector<std::uint32_t> word_line;
  std::vector<bool> space_before;
};

}  // namespace quill::render
