#include "engine/document_colour.hpp"

namespace quill::engine {

std::optional<render::Rgb> document_colour(const OpenDocument& document) {
  const auto& params = document.render_options.reading_colors.params;
  if (!params) return std::nullopt;
  return params->background;
}

}  // namespace quill::engine
