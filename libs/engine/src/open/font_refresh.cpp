#include <render/inspect_document.hpp>

#include "engine/session.hpp"
#include "support/failure_guard.hpp"

namespace quill::engine {

void Session::refresh_fonts(std::uint64_t id) {
  for (OpenDocument& record : documents) {
    if (record.id != id || !record.fonts_stale) continue;
    auto report = guarded([&] {
      return render::inspect_document(cos::SharedBytes(record.file_bytes), record.rendering_password);
    });
    // A failure keeps the old list until the next change marks it stale.
    if (report && *report) record.inspection.fonts = std::move((*report)->fonts);
    record.fonts_stale = false;
    return;
  }
}

}  // namespace quill::engine
