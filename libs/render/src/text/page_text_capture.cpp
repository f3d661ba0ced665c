#include "render/page_text_capture.hpp"

#include "text/page_access.hpp"
#include "service/mupdf_document.hpp"
#include "render/glyph_grouping.hpp"
#include "render/span_repeats.hpp"
#include "text/text_device.hpp"

namespace quill::render {

std::expected<PageText, std::string> capture_page_text(const PageAccess& pages, std::uint64_t page_index,
                                                       const InterpreterSettings& settings,
                                                       TextCaptureOptions options) {
  if (page_index >= pages.page_count) return std::unexpected(std::string("the page could not be read"));
  TextCapture capture(std::move(options));
  const TextRunOutcome run = run_text_device(pages, page_index, settings, capture);
  // Grouping and assembly need no MuPDF: let other jobs into the document.
  if (pages.session != nullptr) pages.session->release();
  // Half a page's text is not the page's text.
  if (run.cancelled) return std::unexpected(std::string("the text capture was cancelled"));
  capture.finish_actual_text();
  TextCapture::Result captured = capture.take();
  replace_span_repeats(captured.glyphs, captured.spans);
  if (captured.mixed_span) {
    return std::unexpected(std::string(
        "a replacement text span mixes included and excluded content; disable the exclusions to count this page"));
  }
  return group_and_assemble(std::move(captured.glyphs), run.width, run.height);
}

}  // namespace quill::render
