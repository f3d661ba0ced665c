// Every bound and fixed name of the text-recognition library, in one place.
#pragma once

#include <cstdint>
#include <string_view>

namespace quill::ocr {

// The environment variable that names the user's own model folder.
inline constexpr std::string_view models_env_var = "BRIGHTFOLIO_MODELS";

// The two model files, side by side in one folder: Tesseract's orientation
// and script detection model and its English recognition model. Tesseract
// loads a model by language name from a data folder, so the file names are
// "<language>.traineddata".
inline constexpr std::string_view detection_model_file = "osd.traineddata";
inline constexpr std::string_view recognition_model_file = "eng.traineddata";
inline constexpr std::string_view model_extension = ".traineddata";

// Tesseract keeps coordinates in 16 bits and Leptonica refuses images above
// 400 million pixels; larger images are refused before they reach either.
inline constexpr std::uint32_t max_image_side = 32767;
inline constexpr std::uint64_t max_image_pixels = 400000000;

// The resolutions Tesseract takes as given; it replaces others by a guess
// (and says so on standard error). A raster whose resolution is not known
// is taken at `assumed_ppi`.
inline constexpr std::uint32_t min_recognition_ppi = 70;
inline constexpr std::uint32_t max_recognition_ppi = 2400;
inline constexpr std::uint32_t assumed_ppi = 300;

// Text-layer numbers smaller than this in magnitude are written as 0.
inline constexpr double layer_number_epsilon = 1e-9;

}  // namespace quill::ocr
