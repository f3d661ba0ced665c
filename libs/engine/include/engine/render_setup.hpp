#pragma once
// What a document's render service is built from: the bytes it draws and
// the number of its workers.

#include <annot/missing_appearances.hpp>
#include <cos/document.hpp>
#include <cstddef>

namespace quill::engine {

// The file bytes, or a copy of the document with the missing comment and
// field appearances drawn; the document itself never changes, except that a
// failed save of the copy leaves a warning on it.
cos::BufferPtr render_bytes_with_appearances(cos::Document* document, const cos::BufferPtr& file_bytes,
                                             annot::AppearanceCache& cache);

// Render workers for n logical processors: 3 when unknown (0), 1 for one,
// otherwise min(n, 8) - 1.
std::size_t render_worker_count(unsigned processors);
std::size_t render_worker_count();

}  // namespace quill::engine
