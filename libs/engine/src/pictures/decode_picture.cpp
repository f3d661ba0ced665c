#include "engine/decode_picture.hpp"

#include <variant>

#include "pictures/picture_codecs.hpp"

namespace quill::engine {

namespace {

CaptureError capture_error(const PictureError& error) {
  if (error.is<PictureError::TooLarge>() || error.is<PictureError::TooLargeToPreview>())
    return CaptureError{CaptureError::TooLarge{}};
  if (const auto* decode = std::get_if<PictureError::Decode>(&error.value))
    return CaptureError{CaptureError::Decode{decode->error.empty() ? "the picture is damaged" : decode->error}};
  if (const auto* read = std::get_if<PictureError::Read>(&error.value)) return CaptureError{CaptureError::Read{read->error}};
  return CaptureError{CaptureError::UnsupportedType{}};
}

// Grey, grey with alpha, RGB or RGBA samples as RGBA.
DecodedPicture to_rgba(const Picture& picture) {
  DecodedPicture out{picture.width, picture.height, {}};
  const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
  out.rgba.resize(count * 4);
  const unsigned channels = picture.channels;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* in = picture.pixels.data() + i * channels;
    std::uint8_t* px = out.rgba.data() + i * 4;
    const bool colour = channels >= 3;
    px[0] = in[0];
    px[1] = colour ? in[1] : in[0];
    px[2] = colour ? in[2] : in[0];
    px[3] = channels == 2 ? in[1] : channels == 4 ? in[3] : 255;
  }
  return out;
}

}  // namespace

std::expected<DecodedPicture, CaptureError> decode_picture(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxPictureBytes) return std::unexpected(CaptureError{CaptureError::TooLarge{}});
  std::expected<Picture, PictureError> decoded = std::unexpected(PictureError{PictureError::UnsupportedType{}});
  switch (picture::kind_of(bytes)) {
    case picture::Kind::Png:
      decoded = picture::decode_png(bytes);
      break;
    case picture::Kind::Jpeg: {
      int orientation = 1;
      decoded = picture::decode_jpeg(bytes, orientation);
      break;
    }
    default:
      break;
  }
  if (!decoded) return std::unexpected(capture_error(decoded.error()));
  return to_rgba(*decoded);
}

}  // namespace quill::engine
