// The error of the text-recognition library: returned as a value, shown to the
// user through message().
#pragma once

#include <string>
#include <variant>

namespace quill::ocr {

struct OcrError {
  // No candidate folder holds both model files.
  struct ModelsMissing {
    friend bool operator==(const ModelsMissing&, const ModelsMissing&) = default;
  };
  // A model file or the engine could not be loaded; path is "ocr engine" for
  // the engine itself.
  struct Load {
    std::string path;
    std::string message;
    friend bool operator==(const Load&, const Load&) = default;
  };
  // Recognition itself failed.
  struct Recognition {
    std::string message;
    friend bool operator==(const Recognition&, const Recognition&) = default;
  };
  // The image has no pixels.
  struct EmptyImage {
    friend bool operator==(const EmptyImage&, const EmptyImage&) = default;
  };

  using Detail = std::variant<ModelsMissing, Load, Recognition, EmptyImage>;
  Detail detail;

  std::string message() const;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(detail);
  }

  friend bool operator==(const OcrError&, const OcrError&) = default;
};

}  // namespace quill::ocr
