// What a page job hands the text capture: MuPDF's document under its lock.
#pragma once

#include <cstdint>

#include "service/mupdf_call.hpp"
#include "render/page_text_capture.hpp"

namespace quill::render {

class DocumentSession;

struct PageAccess {
  fz_context* ctx = nullptr;  // the job's context; it holds the document's lock
  pdf_document* document = nullptr;
  std::uint64_t page_count = 0;
  fz_cookie* cookie = nullptr;  // its abort word is raised when the job is cancelled
  // The session holding the document's lock, when the capture may let go of
  // it as soon as MuPDF is done with the page (the rest is plain data).
  DocumentSession* session = nullptr;
};

}  // namespace quill::render
