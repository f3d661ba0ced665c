// An image handed to recognition, checked and brought into a layout the
// recognition pipeline takes: grey, RGB, or RGBA with its alpha dropped.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "ocr/ocr_error.hpp"

namespace quill::ocr {

struct RecognitionImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t samples = 0;  // bytes per pixel: 1 (grey) or 3 (RGB) or 4
  // Owned only when the input had to be converted; otherwise `input` is the
  // caller's buffer, which must outlive this value.
  std::vector<std::uint8_t> converted;
  std::span<const std::uint8_t> input;

  std::span<const std::uint8_t> bytes() const {
    return converted.empty() ? input : std::span<const std::uint8_t>(converted);
  }
};

// EmptyImage for an empty buffer or a zero side. A buffer of exactly
// width x height x 4 bytes is RGBA and becomes RGB. Otherwise the length must
// be width x height x 1, 3 or 4, and the image within the pipeline's size
// limits, else Recognition with the reason.
std::expected<RecognitionImage, OcrError> prepare_image(std::span<const std::uint8_t> image, std::uint32_t width,
                                                        std::uint32_t height);

}  // namespace quill::ocr
