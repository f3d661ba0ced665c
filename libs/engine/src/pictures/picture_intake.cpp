#include "engine/picture_intake.hpp"

#include <fmt/format.h>

#include "engine/limits.hpp"
#include "pictures/picture_codecs.hpp"
#include "support/failure_guard.hpp"

namespace quill::engine {

std::string PictureError::message() const {
  struct Text {
    std::string operator()(const UnsupportedType&) const { return "Choose a PNG or JPEG image."; }
    std::string operator()(const TooLarge&) const {
      return "Choose an image smaller than 4 MiB and 32 megapixels (at most 8192 pixels per side).";
    }
    std::string operator()(const TooLargeToPreview&) const {
      return "This signature image is larger than 4 megapixels (or 4096 pixels per side), so it can't be previewed.";
    }
    std::string operator()(const Read& e) const { return fmt::format("Couldn't read the signature image: {}", e.error); }
    std::string operator()(const Decode& e) const {
      return fmt::format("Couldn't decode the signature image: {}", e.error);
    }
  };
  return std::visit(Text{}, value);
}

std::expected<Picture, PictureError> read_picture(std::span<const std::uint8_t> bytes) {
  // Size and kind first: a refused file costs no decoding.
  if (bytes.size() > limits::picture_file_bytes) return std::unexpected(PictureError{PictureError::TooLarge{}});
  const picture::Kind kind = picture::kind_of(bytes);
  if (kind != picture::Kind::Png && kind != picture::Kind::Jpeg)
    return std::unexpected(PictureError{PictureError::UnsupportedType{}});
  int orientation = 1;
  auto decoded = guarded([&] {
    return kind == picture::Kind::Png ? picture::decode_png(bytes) : picture::decode_jpeg(bytes, orientation);
  });
  if (!decoded) {
    if (decoded.error() == "std::bad_alloc") return std::unexpected(PictureError{PictureError::TooLarge{}});
    return std::unexpected(PictureError{PictureError::Decode{decoded.error()}});
  }
  if (!*decoded) return std::unexpected(decoded->error());
  return picture::shrink_to_working_size(picture::apply_orientation(std::move(**decoded), orientation));
}

std::expected<std::shared_ptr<const Picture>, CaptureError> load_photo(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > limits::picture_file_bytes) return std::unexpected(CaptureError{CaptureError::TooLarge{}});
  auto read = read_picture(bytes);
  if (!read) {
    if (read.error().is<PictureError::UnsupportedType>())
      return std::unexpected(CaptureError{CaptureError::UnsupportedType{}});
    if (read.error().is<PictureError::TooLarge>()) return std::unexpected(CaptureError{CaptureError::TooLarge{}});
    return std::unexpected(CaptureError{CaptureError::Picture{read.error().message()}});
  }
  if (read->channels == 3) return std::make_shared<const Picture>(std::move(*read));
  Picture rgb;
  rgb.width = read->width;
  rgb.height = read->height;
  rgb.channels = 3;
  const std::size_t count = std::size_t{read->width} * read->height;
  rgb.pixels.resize(count * 3);
  const std::size_t n = read->channels;
  const bool grey = n <= 2;
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t c = 0; c < 3; ++c) rgb.pixels[i * 3 + c] = read->pixels[i * n + (grey ? 0 : c)];
  }
  return std::make_shared<const Picture>(std::move(rgb));
}

}  // namespace quill::engine
