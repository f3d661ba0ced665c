// Page text capture: runs one page through the interpreter with a glyph
// capture device and assembles the glyphs into the page's text.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "render/glyph_capture.hpp"
#include "render/interpreter_settings.hpp"
#include "render/page_text.hpp"

namespace quill::render {

// The parsed document as a capture reaches it: the job's interpreter
// context, which holds the document's lock for the whole capture.
struct PageAccess;

// The page's text, or "the page could not be read" when the index is past
// the last page.
std::expected<PageText, std::string> capture_page_text(const PageAccess& pages, std::uint64_t page_index,
                                                       const InterpreterSettings& settings,
                                                       TextCaptureOptions options);

}  // namespace quill::render
