// One page job on a parse: the raster of a whole page or a tile within the
// size limits, or the page's text. Nothing escapes it: failures, MuPDF errors
// and C++ exceptions included, become a failed output with the page's message.
#pragma once

#include "service/mupdf_base.hpp"
#include "service/mupdf_document.hpp"
#include "render/handle_options.hpp"
#include "render/interpreter_settings.hpp"
#include "render/render_request.hpp"
#include "render/render_result.hpp"

namespace quill::render {

// The context belongs to the calling thread. The document's lock is taken for
// loading the page and building its display list (or for the whole text
// capture) and released before rasterising; waiting for it gives up when the
// job's cancel flag or `stop` is raised.
PageJobOutput run_page_job(InterpreterContext& context, MupdfDocument& document, const JobSettings& settings,
                           const HandleOptions& options, const RenderRequest& request, const Flag* stop = nullptr);

}  // namespace quill::render
