// Recognising the words of an image.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "ocr/engine.hpp"
#include "ocr/line_words.hpp"
#include "ocr/ocr_error.hpp"

namespace quill::ocr {

// One recognised line: its words in reading order.
using RecognizedLine = std::vector<Word>;

// The lines of words of an image (8-bit samples, rows top to bottom, RGBA,
// RGB or grey, as prepare_image takes it). Lines without words are left out;
// an image without text gives no lines. Safe to call from several threads on
// one engine. A run that needs a further Tesseract instance loads the model
// again and gives Load if that fails (the files changed since the engine was
// built). `pixels_per_inch` is the raster's resolution (72 x its render
// scale), which the recognition's size estimates depend on; 0 when unknown.
std::expected<std::vector<RecognizedLine>, OcrError> recognize(const Engine& engine,
                                                               std::span<const std::uint8_t> image, std::uint32_t width,
                                                               std::uint32_t height, std::uint32_t pixels_per_inch = 0);

// The resolution given to Tesseract for a raster of `pixels_per_inch`:
// `assumed_ppi` when unknown, else within the range Tesseract accepts.
std::uint32_t recognition_ppi(std::uint32_t pixels_per_inch);

}  // namespace quill::ocr
