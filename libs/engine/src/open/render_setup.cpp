#include "engine/render_setup.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cos/writer.hpp>
#include <forms/missing_field_appearances.hpp>
#include <thread>

#include "engine/document_loading.hpp"
#include "engine/limits.hpp"
#include "open/open_steps.hpp"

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

std::size_t render_worker_count(unsigned processors) {
  if (processors == 0) return limits::unknown_processor_workers;
  if (processors == 1) return 1;
  return std::min(processors, limits::max_render_processors) - 1;
}

std::size_t render_worker_count() { return render_worker_count(std::thread::hardware_concurrency()); }

std::unique_ptr<render::RenderService> make_render_service(const cos::BufferPtr& bytes, const RenderOptions& options) {
  render::HandleOptions handle;
  handle.password = options.password;
  handle.interpreter_list = std::make_shared<const render::InterpreterList>();
  handle.reading_colors = options.reading_colors;
  if (options.layers) {
    std::vector<render::LayerVisibility> layers;
    layers.reserve(options.layers->size());
    for (const LayerState& layer : *options.layers) layers.push_back({layer.number, layer.generation, layer.visible});
    handle.layers = std::make_shared<const std::vector<render::LayerVisibility>>(std::move(layers));
  }
  handle.settings_switch = options.hide_comments ? 1 : 0;
  return std::make_unique<render::RenderService>(cos::SharedBytes(bytes), render_worker_count(), std::move(handle),
                                                 false);
}

}  // namespace quill::engine
