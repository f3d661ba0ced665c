#include "ocr/image_input.hpp"

#include <fmt/format.h>

#include "ocr/limits.hpp"

namespace quill::ocr {

std::expected<RecognitionImage, OcrError> prepare_image(std::span<const std::uint8_t> image, std::uint32_t width,
                                                        std::uint32_t height) {
  if (image.empty() || width == 0 || height == 0) return std::unexpected(OcrError{OcrError::EmptyImage{}});

  // Both sides fit in 32 bits, so the pixel count fits in 64; the sample
  // count is found by division so that nothing overflows.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  const std::uint64_t length = image.size();
  const std::uint64_t samples = length / pixels;
  if (length % pixels != 0 || (samples != 1 && samples != 3 && samples != 4)) {
    return std::unexpected(OcrError{OcrError::Recognition{fmt::format(
        "an image of {}x{} pixels needs 1, 3 or 4 bytes per pixel, but {} bytes were given", width, height, length)}});
  }
  if (width > max_image_side || height > max_image_side || pixels > max_image_pixels) {
    return std::unexpected(OcrError{OcrError::Recognition{
        fmt::format("the image of {}x{} pixels is too large (at most {} pixels a side and {} pixels)", width, height,
                    max_image_side, max_image_pixels)}});
  }

  RecognitionImage out;
  out.width = width;
  out.height = height;
  if (samples == 4) {
    // RGBA: the alpha bytes are dropped.
    out.samples = 3;
    out.converted.resize(pixels * 3);
    for (std::uint64_t p = 0; p < pixels; ++p) {
      out.converted[p * 3] = image[p * 4];
      out.converted[p * 3 + 1] = image[p * 4 + 1];
      out.converted[p * 3 + 2] = image[p * 4 + 2];
    }
  } else {
    out.samples = static_cast<std::uint32_t>(samples);
    out.input = image;
  }
  return out;
}

}  // namespace quill::ocr
