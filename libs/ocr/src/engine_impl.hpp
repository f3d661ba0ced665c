// The inside of an Engine: where the models are and the Tesseract instances
// that are not busy.
#pragma once

#include <tesseract/baseapi.h>

#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ocr/engine.hpp"

namespace quill::ocr {

using TesseractPtr = std::unique_ptr<tesseract::TessBaseAPI>;

struct Engine::Impl {
  ModelPaths models;
  std::string data_dir;  // absolute, so that instances made later ignore the current folder
  std::string language;  // the recognition model's file name without ".traineddata"

  std::mutex mutex;
  std::vector<TesseractPtr> idle;

  // A set-up Tesseract instance of the recognition model, or Load naming what
  // failed.
  std::expected<TesseractPtr, OcrError> make_instance() const;

  // An instance for one run, handed back when the lease ends.
  class Lease {
   public:
    Lease(Impl& impl, TesseractPtr api) : impl_(&impl), api_(std::move(api)) {}
    Lease(Lease&& other) noexcept : impl_(other.impl_), api_(std::move(other.api_)) {}
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    tesseract::TessBaseAPI& api() { return *api_; }

   private:
    Impl* impl_;
    TesseractPtr api_;
  };
  std::expected<Lease, OcrError> acquire();
};

}  // namespace quill::ocr
