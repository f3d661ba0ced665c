#include "ocr/ocr_error.hpp"

#include <cos/overloaded.hpp>

#include <fmt/format.h>

#include "ocr/limits.hpp"

namespace quill::ocr {
std::string OcrError::message() const {
  return std::visit(
      Overloaded{
          [](const ModelsMissing&) {
            return fmt::format(
                "the text recognition models are not installed (reinstall PDF Quillora, or set {} to the folder "
                "that holds them)",
                models_env_var);
          },
          [](const Load& e) { return fmt::format("loading {}: {}", e.path, e.message); },
          [](const Recognition& e) { return fmt::format("text recognition failed: {}", e.message); },
          [](const EmptyImage&) { return std::string("the image is empty"); },
      },
      detail);
}

}  // namespace quill::ocr
