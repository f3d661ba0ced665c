#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include <png.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "engine/limits.hpp"
#include "pictures/picture_codecs.hpp"

namespace quill::engine::picture {

namespace {

std::unexpected<PictureError> too_large() { return std::unexpected(PictureError{PictureError::TooLarge{}}); }
std::unexpected<PictureError> decode_error(std::string text) {
  return std::unexpected(PictureError{PictureError::Decode{std::move(text)}});
}

// The decoder limits, then the pixel count of the intake.
bool within_limits(std::uint64_t width, std::uint64_t height, unsigned channels) {
  if (width > limits::picture_decoder_side || height > limits::picture_decoder_side) return false;
  if (width * height * channels > limits::picture_decoder_memory) return false;
  return width != 0 && height != 0 && width * height <= limits::picture_pixels;
}

struct PngImage {
  png_image image{};
  ~PngImage() { png_image_free(&image); }
};

// libjpeg reports errors through a jump back into the decoder.
struct JpegErrors {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
  char text[JMSG_LENGTH_MAX] = {};
};

void jpeg_fail(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->text);
  std::longjmp(errors->jump, 1);
}

void jpeg_silent(j_common_ptr, int) {}

struct JpegDecoder {
  jpeg_decompress_struct info{};
  bool created = false;
  ~JpegDecoder() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

}  // namespace

std::expected<Picture, PictureError> decode_png(std::span<const std::uint8_t> bytes) {
  PngImage png;
  png.image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size())) return decode_error(png.image.message);
  Picture picture;
  const bool alpha = (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  const bool colour = (png.image.format & PNG_FORMAT_FLAG_COLOR) != 0;
  picture.channels = static_cast<std::uint8_t>((colour ? 3 : 1) + (alpha ? 1 : 0));
  png.image.format = colour ? (alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB) : (alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY);
  if (!within_limits(png.image.width, png.image.height, picture.channels)) return too_large();
  picture.width = png.image.width;
  picture.height = png.image.height;
  picture.pixels.resize(PNG_IMAGE_SIZE(png.image));
  if (!png_image_finish_read(&png.image, nullptr, picture.pixels.data(), 0, nullptr))
    return decode_error(png.image.message);
  return picture;
}

std::expected<Picture, PictureError> decode_jpeg(std::span<const std::uint8_t> bytes, int& orientation) {
  orientation = 1;
  JpegDecoder decoder;
  JpegErrors errors;
  Picture picture;
  // Declared before the jump point: a jump back must skip no destructor.
  std::vector<std::uint8_t> decoded;
  decoder.info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpeg_fail;
  errors.manager.emit_message = jpeg_silent;
  if (setjmp(errors.jump)) {
    const int code = decoder.info.err->msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) return too_large();
    return decode_error(errors.text);
  }

  jpeg_create_decompress(&decoder.info);
  decoder.created = true;
  decoder.info.mem->max_memory_to_use = static_cast<long>(limits::picture_decoder_memory);
  jpeg_mem_src(&decoder.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_save_markers(&decoder.info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&decoder.info, TRUE);
  for (jpeg_saved_marker_ptr marker = decoder.info.marker_list; marker; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 1) {
      const int found = exif_orientation({marker->data, marker->data_length});
      if (found != 1) {
        orientation = found;
        break;
      }
    }
  }

  const bool grey = decoder.info.jpeg_color_space == JCS_GRAYSCALE;
  const bool cmyk = decoder.info.jpeg_color_space == JCS_CMYK || decoder.info.jpeg_color_space == JCS_YCCK;
  decoder.info.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  const unsigned decoded_channels = grey ? 1 : cmyk ? 4 : 3;
  if (!within_limits(decoder.info.image_width, decoder.info.image_height, decoded_channels)) return too_large();
  jpeg_start_decompress(&decoder.info);
  picture.width = decoder.info.output_width;
  picture.height = decoder.info.output_height;
  picture.channels = static_cast<std::uint8_t>(grey ? 1 : 3);
  const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * decoded_channels;
  decoded.resize(row_bytes * picture.height);
  while (decoder.info.output_scanline < decoder.info.output_height) {
    JSAMPROW row = decoded.data() + row_bytes * decoder.info.output_scanline;
    jpeg_read_scanlines(&decoder.info, &row, 1);
  }
  jpeg_finish_decompress(&decoder.info);

  if (!cmyk) {
    picture.pixels = std::move(decoded);
    return picture;
  }
  // Adobe writes CMYK JPEGs inverted: each sample is 255 minus the ink.
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
  for (std::size_t i = 0, o = 0; i < decoded.size(); i += 4, o += 3) {
    const unsigned k = decoded[i + 3];
    for (int c = 0; c < 3; ++c) picture.pixels[o + c] = static_cast<std::uint8_t>(decoded[i + c] * k / 255);
  }
  return picture;
}

}  // namespace quill::engine::picture
