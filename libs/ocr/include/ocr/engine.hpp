// The recognition engine: the models loaded once and shared between
// recognition runs.
//
// Threads: an Engine may be used by any number of threads at once. Tesseract
// instances cannot be shared, so every concurrent recognition works on an
// instance of its own; instances are kept for reuse once a run ends, so the
// engine holds as many as were ever busy at the same time.
#pragma once

#include <expected>
#include <memory>

#include "ocr/model_lookup.hpp"
#include "ocr/ocr_error.hpp"

namespace quill::ocr {

class Engine {
 public:
  struct Impl;  // src/engine_impl.hpp

  explicit Engine(std::unique_ptr<Impl> impl);
  ~Engine();
  Engine(Engine&&) noexcept;
  Engine& operator=(Engine&&) noexcept;

  const ModelPaths& models() const;
  // For the recognition code of this library.
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Loads the detection model, then the recognition model, then sets up the
// engine: Load errors name the file (or "ocr engine") that failed. The
// detection model must lie beside the recognition model, where Tesseract's
// orientation detection looks for it.
std::expected<Engine, OcrError> build_engine(const ModelPaths& models);

// ModelsMissing when find_models finds nothing, else build_engine.
std::expected<Engine, OcrError> load_engine();

}  // namespace quill::ocr
