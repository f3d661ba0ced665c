// A device in front of the draw device that applies reading colours: text in
// the scheme's text colour; with line art, paths (and stencil masks) mapped
// from black towards the text colour and from white towards the background;
// with only-black, only black text and paths change. Images and shadings pass
// unchanged. The page background is painted by the caller.
#pragma once

#include "service/mupdf_call.hpp"
#include "render/reading_colors.hpp"

namespace quill::render {

// A new device drawing into `target`, which the caller keeps, closes and
// drops. Throws (MuPDF) like any device constructor.
fz_device* new_recolour_device(fz_context* ctx, fz_device* target, const ReadingParams& params);

}  // namespace quill::render
