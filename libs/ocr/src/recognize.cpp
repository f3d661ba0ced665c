#include "ocr/recognize.hpp"

#include <tesseract/resultiterator.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "engine_impl.hpp"
#include "ocr/image_input.hpp"
#include "ocr/limits.hpp"

namespace quill::ocr {
namespace {

std::vector<RecognizedLine> read_lines(tesseract::ResultIterator& it) {
  std::vector<RecognizedLine> lines;
  std::vector<RecognizedChar> chars;
  const auto finish_line = [&] {
    auto words = line_words(chars);
    if (!words.empty()) lines.push_back(std::move(words));
    chars.clear();
  };
  do {
    if (it.IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
      finish_line();
    } else if (it.IsAtBeginningOf(tesseract::RIL_WORD)) {
      chars.push_back({" ", 0, 0, 0, 0});
    }
    const std::unique_ptr<char[]> text(it.GetUTF8Text(tesseract::RIL_SYMBOL));
    RecognizedChar c;
    if (!text || !it.BoundingBox(tesseract::RIL_SYMBOL, &c.left, &c.top, &c.right, &c.bottom)) continue;
    c.text = text.get();
    chars.push_back(std::move(c));
  } while (it.Next(tesseract::RIL_SYMBOL));
  finish_line();
  return lines;
}

}  // namespace

std::uint32_t recognition_ppi(std::uint32_t pixels_per_inch) {
  if (pixels_per_inch == 0) return assumed_ppi;
  return std::clamp(pixels_per_inch, min_recognition_ppi, max_recognition_ppi);
}

std::expected<std::vector<RecognizedLine>, OcrError> recognize(const Engine& engine,
                                                               std::span<const std::uint8_t> image, std::uint32_t width,
                                                               std::uint32_t height, std::uint32_t pixels_per_inch) {
  auto prepared = prepare_image(image, width, height);
  if (!prepared) return std::unexpected(std::move(prepared.error()));

  auto lease = engine.impl().acquire();
  if (!lease) return std::unexpected(std::move(lease.error()));
  tesseract::TessBaseAPI& api = lease->api();
  try {
    const auto bytes = prepared->bytes();
    // The sides are within max_image_side, so every value fits in an int.
    const int w = static_cast<int>(prepared->width);
    const int h = static_cast<int>(prepared->height);
    const int samples = static_cast<int>(prepared->samples);
    api.SetImage(bytes.data(), w, h, samples, w * samples);
    // Set after the image, which resets it.
    api.SetSourceResolution(static_cast<int>(recognition_ppi(pixels_per_inch)));
    if (api.Recognize(nullptr) != 0) {
      return std::unexpected(OcrError{OcrError::Recognition{"Tesseract could not recognise the image"}});
    }
    const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) return std::vector<RecognizedLine>{};
    return read_lines(*it);
  } catch (const std::exception& e) {
    return std::unexpected(OcrError{OcrError::Recognition{e.what()}});
  }
}

}  // namespace quill::ocr
