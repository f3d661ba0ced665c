#pragma once
// The one gate for pictures a user brings in (signatures, button faces,
// photos): PNG or JPEG only, small files, strict decoder limits, turned
// upright by their EXIF orientation and shrunk to a working size of at most
// 4 megapixels and 4096 pixels per side.
//
// Pure: bytes in, picture or refusal out; any thread.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/error.hpp"

namespace quill::engine {

// A decoded raster: 8-bit samples, `channels` per pixel (1 grey, 2 grey and
// alpha, 3 RGB, 4 RGBA), rows top to bottom without padding.
struct Picture {
  std::uint32_t width = 0, height = 0;
  std::uint8_t channels = 0;
  std::vector<std::uint8_t> pixels;
};

struct PictureError {
  struct UnsupportedType {};
  struct TooLarge {};
  struct TooLargeToPreview {};
  struct Read { std::string error; };
  struct Decode { std::string error; };
  std::variant<UnsupportedType, TooLarge, TooLargeToPreview, Read, Decode> value;
  std::string message() const;
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
};

std::expected<Picture, PictureError> read_picture(std::span<const std::uint8_t> bytes);

// A photo as 8-bit RGB (alpha dropped, grey spread over three channels).
std::expected<std::shared_ptr<const Picture>, CaptureError> load_photo(std::span<const std::uint8_t> bytes);

}  // namespace quill::engine
