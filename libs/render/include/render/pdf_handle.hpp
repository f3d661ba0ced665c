// A document parsed once by the page interpreter, for page rasters and page
// text on the calling thread. A handle is used by one thread at a time (its
// operations change its counters and may replace its parse); it may move
// between threads. Only the whole document's text spreads over threads of
// its own, for the length of the call.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include <cos/shared_bytes.hpp>

#include "render/handle_options.hpp"
#include "render/page_text.hpp"
#include "render/page_text_capture.hpp"
#include "render/render_request.hpp"
#include "render/render_result.hpp"
#include "render/shared_flag.hpp"

namespace quill::render {

class PdfHandle {
 public:
  struct Counters {
    std::uint64_t parse_count = 0;  // 1 after creation, +1 for every re-parse
    std::uint64_t raster_jobs = 0;
    std::uint64_t raster_pages = 0;
    std::uint64_t jobs = 0;  // jobs run on a parsed document
    std::uint64_t tile_jobs = 0;
    std::uint64_t text_jobs = 0;
  };

  // Parses the bytes (in place; the handle keeps them) with the options'
  // password. Never fails: a failed parse is remembered, and every later job
  // ends with "the document could not be parsed".
  PdfHandle(cos::SharedBytes bytes, HandleOptions options);
  ~PdfHandle();
  PdfHandle(PdfHandle&&) noexcept;
  PdfHandle& operator=(PdfHandle&&) noexcept;

  // Runs one page job. Never fails as a call: failures are in `error`. After a
  // job that crashed the interpreter, the document is parsed afresh for the
  // next job.
  RenderResult render_page(const RenderRequest& request);

  // The page's text with the given exclusions, or an error text: "the document
  // could not be parsed", "the page could not be read", or "text extraction
  // failed: {message}" after a crash.
  std::expected<PageText, std::string> extract_text(std::uint64_t page, TextCaptureOptions options = {});

  // The text of every page, in page order, each as `extract_text` gives it,
  // extracted by up to `threads` threads at once (0: one per processor; at
  // most one for every two pages), the calling thread among them, each in a
  // document of its own over the handle's bytes. The call returns when every page is done. Raising
  // `cancel` (from any thread) stops the pages under way at their next step
  // and ends the rest at once with "page {} was cancelled".
  std::vector<std::expected<PageText, std::string>> extract_document_text(TextCaptureOptions options = {},
                                                                          std::size_t threads = 0,
                                                                          const Flag* cancel = nullptr);

  bool is_parsed() const;
  std::uint64_t page_count() const;  // 0 when the parse failed
  const Counters& counters() const;
  const HandleOptions& options() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quill::render
