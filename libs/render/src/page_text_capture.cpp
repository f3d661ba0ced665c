// Placeholder until the glyph capture and the text assembly exist: every page
// within the document has empty text.
#include "render/page_text_capture.hpp"

#include "page_access.hpp"

namespace quill::render {

std::expected<PageText, std::string> capture_page_text(const PageAccess& pages, std::uint64_t page_index,
                                                       const InterpreterSettings&, TextCaptureOptions) {
  if (page_index >= pages.page_count) return std::unexpected(std::string("the page could not be read"));
  return PageText{};
}

}  // namespace quill::render
