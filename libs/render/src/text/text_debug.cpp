#include "render/text_debug.hpp"

#include <cstdlib>

namespace quill::render {

bool text_debug_enabled() {
  static const bool enabled = std::getenv("BRIGHTFOLIO_TEXT_DEBUG") != nullptr;
  return enabled;
}

}  // namespace quill::render
