// The text device: runs one page's content and annotation appearances
// through MuPDF's interpreter into a glyph capture.
//
// MuPDF 1.21 hands its devices no marked content (tags, /MCID, /ActualText),
// so the device's run processor is hooked: its BMC, BDC and EMC handlers
// first flush the text MuPDF has buffered (so every glyph reaches the capture
// inside the right sequence), then tell the capture, then go on as before.
// Form XObjects and annotation appearances run through the same processor,
// so they are hooked too.
#pragma once

#include <cstdint>

#include "text/page_access.hpp"
#include "render/glyph_capture.hpp"
#include "render/interpreter_settings.hpp"

namespace quill::render {

struct TextRunOutcome {
  float width = 0;  // the page's displayed size
  float height = 0;
  bool cancelled = false;          // the job's cancel flag stopped the run
  bool glyph_limit_reached = false;  // stopped after max_page_glyphs glyphs
  bool content_incomplete = false;   // the page content could not be run to its end
};

// The page must exist. MuPDF's failures are absorbed (the glyphs captured so
// far stay); a C++ exception raised inside the capture (out of memory) is
// rethrown once MuPDF has unwound. Holds no lock itself: the caller holds the
// document's.
TextRunOutcome run_text_device(const PageAccess& access, std::uint64_t page_index, const InterpreterSettings& settings,
                               TextCapture& capture);

}  // namespace quill::render
