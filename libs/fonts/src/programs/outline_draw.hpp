// Drawing one glyph of a FreeType face into an outline pen, in font units.
#pragma once

#include <cstdint>

#include "fonts/glyph_outline.hpp"
#include "programs/ft_face.hpp"

namespace quill::fonts {

enum class DrawResult { Drawn, NoOutline, Failed };

// Loads the glyph unscaled and unhinted and sends its contours to the pen;
// the pen's last contour is left open. NoOutline for a glyph without points.
DrawResult draw_glyph(const FtFace& face, std::uint32_t glyph, OutlinePen& pen);

}  // namespace quill::fonts
