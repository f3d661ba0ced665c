// Typed signatures set in the built-in handwriting face as outlines, and text
// measured in the built-in Inter face for signature appearances. Any thread.
#pragma once

#include <string_view>
#include <vector>

#include "fonts/glyph_outline.hpp"

namespace quill::fonts {

struct SignatureOutline {
  std::vector<Contour> contours;  // ems of the handwriting face
  double advance = 0;             // ems
  double ascent = 0;              // ems of the handwriting face
  double descent = 0;             // ems, normally negative
};

// The text in Dancing Script; characters it lacks come from Inter Regular,
// slanted and scaled to the handwriting capitals; characters neither has are
// skipped. Over 256 characters, or over the point budget: the empty result
// (no contours, all zero).
SignatureOutline prepare_font_face(std::string_view text);

// The text's width in Inter Regular at the font size; unmapped characters
// count 0.
double inter_text_width(std::string_view text, double font_size);

}  // namespace quill::fonts
