#include <fmt/format.h>

#include <cos/writer.hpp>
#include <forms/missing_field_appearances.hpp>

#include "engine/open_document.hpp"

namespace quill::engine {

cos::BufferPtr render_bytes_with_appearances(cos::Document* document, const cos::BufferPtr& file_bytes,
                                             annot::AppearanceCache& cache) {
  if (!document) return file_bytes;
  std::optional<cos::Document> drawn = annot::add_missing_appearances(*document, cache);
  std::optional<cos::Document> fields = forms::add_missing_field_appearances(drawn ? *drawn : *document);
  if (fields) drawn = std::move(fields);
  if (!drawn) return file_bytes;
  // Only the render service sees the drawn appearances; the document stays.
  auto written = drawn->save(engine_save_options(std::nullopt));
  if (!written) {
    document->push_warning(
        fmt::format("missing comment or field appearances could not be drawn ({})", written.error().message()));
    return file_bytes;
  }
  return std::make_shared<const cos::Buffer>(std::move(*written));
}

}  // namespace quill::engine
