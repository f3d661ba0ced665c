// The invisible text layer that makes a scanned page searchable: content
// stream bytes that draw each word in render mode 3 over the spot where it
// appears on the page image. Pure functions.
//
// The content uses the font resource /BFHelv (Helvetica, WinAnsiEncoding),
// which whoever adds the content to a page registers in its resources.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quill::ocr {

struct Vec2 {
  double x = 0;
  double y = 0;
};

// A word placed in page space as a parallelogram: `origin` is where its bottom
// edge starts, `baseline` runs along the bottom edge to the word's end, `up`
// along the side edge to the word's top.
struct PlacedWord {
  std::string text;  // UTF-8
  Vec2 origin;
  Vec2 baseline;
  Vec2 up;
};

// The content: "/OCR BMC", "q", "BT", "3 Tr", "/BFHelv 1 Tf", one
// "{matrix} Tm {string} Tj" line per placeable word, "ET", "Q", "EMC", each
// line ended by LF. Words without width or height are left out.
std::string text_layer(const std::vector<PlacedWord>& words);

// The vertical extent of a word's characters in em: top and bottom.
struct TextExtent {
  double top = 0;
  double bottom = 0;
};
TextExtent text_extent(std::string_view text);

// The width in em of the text set in Helvetica at size 1, as the layer writes
// it (WinAnsiEncoding); 0 when no character has a WinAnsiEncoding code.
double layer_text_width(std::string_view text);

// A matrix number with four decimals, trailing zeros and point removed;
// magnitudes below 1e-9 and "-0" written as "0".
std::string layer_number(double value);

}  // namespace quill::ocr
