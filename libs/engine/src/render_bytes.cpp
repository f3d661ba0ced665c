#include "engine/open_document.hpp"

namespace quill::engine {

cos::BufferPtr render_bytes_with_appearances(cos::Document* document, const cos::BufferPtr& file_bytes) {
  (void)document;
  return file_bytes;
}

}  // namespace quill::engine
