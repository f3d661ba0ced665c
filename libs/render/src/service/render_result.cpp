#include "render/render_result.hpp"

namespace quill::render {

std::uint32_t elapsed_millis(std::chrono::nanoseconds span) {
  if (span.count() < 0) return 0;
  const auto seconds = static_cast<std::uint64_t>(span.count() / 1'000'000'000);
  const auto nanos = static_cast<std::uint64_t>(span.count() % 1'000'000'000);
  return static_cast<std::uint32_t>(seconds * 1000) + static_cast<std::uint32_t>(nanos / 1'000'000);
}

RenderResult RenderResult::from_output(const RenderRequest& request, std::chrono::steady_clock::time_point start,
                                       PageJobOutput output, std::vector<InterpreterWarning> warnings) {
  RenderResult result;
  result.request = request;
  result.warnings = std::move(warnings);
  if (auto* raster = std::get_if<RasterOutput>(&output)) {
    result.pixels = std::move(raster->pixels);
    result.width = raster->width;
    result.height = raster->height;
  } else if (auto* text = std::get_if<TextOutput>(&output)) {
    result.page_text = std::move(text->page_text);
  } else {
    result.error = std::move(std::get<FailedOutput>(output).message);
  }
  result.elapsed_ms = elapsed_millis(std::chrono::steady_clock::now() - start);
  return result;
}

RenderResult RenderResult::failure(const RenderRequest& request, std::string message) {
  RenderResult result;
  result.request = request;
  result.error = std::move(message);
  return result;
}

}  // namespace quill::render
