// Page text capture: runs one page through the interpreter with a glyph
// capture device and assembles the glyphs into the page's text.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <unordered_set>

#include "render/interpreter_settings.hpp"
#include "render/page_text.hpp"

namespace quill::render {

// Content left out of the text. The default leaves nothing out.
struct TextCaptureOptions {
  std::unordered_set<std::uint32_t> excluded_mcids;
  bool exclude_tables = false;  // Table, TBody, THead, TFoot, TR, TH, TD
  bool exclude_code = false;    // Code
  bool exclude_images = false;  // Figure, and invisible text
};

// The parsed document as a capture reaches it: the job's interpreter
// context, which holds the document's lock for the whole capture.
struct PageAccess;

// The page's text, or "the page could not be read" when the index is past
// the last page.
std::expected<PageText, std::string> capture_page_text(const PageAccess& pages, std::uint64_t page_index,
                                                       const InterpreterSettings& settings,
                                                       TextCaptureOptions options);

}  // namespace quill::render
