#include "engine/decode_picture.hpp"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace quill::engine {

namespace {

using Result = std::expected<DecodedPicture, CaptureError>;

bool size_allowed(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

Result too_large() { return std::unexpected(CaptureError{CaptureError::TooLarge{}}); }
Result decode_error(std::string text) { return std::unexpected(CaptureError{CaptureError::Decode{std::move(text)}}); }

Result decode_png(std::span<const std::uint8_t> bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // png_image_free releases what a failed read left behind.
  struct Free {
    png_image* image;
    ~Free() { png_image_free(image); }
  } guard{&image};
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return decode_error(image.message);
  if (!size_allowed(image.width, image.height)) return too_large();
  image.format = PNG_FORMAT_RGBA;
  DecodedPicture picture{image.width, image.height, {}};
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) return decode_error(image.message);
  return picture;
}

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpeg_fail(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

void jpeg_quiet(j_common_ptr, int) {}

// Everything the jump may skip lives outside this function's frame, so
// longjmp leaves no object undestroyed.
bool decode_jpeg_into(std::span<const std::uint8_t> bytes, jpeg_decompress_struct& info, JpegError& error,
                      DecodedPicture& picture, bool& too_big, std::vector<std::uint8_t>& row) {
  if (setjmp(error.jump)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  if (!size_allowed(info.image_width, info.image_height)) {
    too_big = true;
    return false;
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  picture.width = info.output_width;
  picture.height = info.output_height;
  picture.rgba.assign(static_cast<std::size_t>(picture.width) * picture.height * 4, 255);
  row.resize(static_cast<std::size_t>(info.output_width) * info.output_components);
  while (info.output_scanline < info.output_height) {
    std::uint8_t* out = picture.rgba.data() + static_cast<std::size_t>(info.output_scanline) * picture.width * 4;
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      if (cmyk) {
        // Adobe writes CMYK inverted, which is all that is found in practice.
        const std::uint8_t* p = &row[x * 4];
        const unsigned k = info.saw_Adobe_marker ? p[3] : 255 - p[3];
        for (int c = 0; c < 3; ++c) {
          const unsigned v = info.saw_Adobe_marker ? p[c] : 255 - p[c];
          out[x * 4 + c] = static_cast<std::uint8_t>(v * k / 255);
        }
      } else {
        std::memcpy(out + x * 4, &row[x * 3], 3);
      }
    }
  }
  jpeg_finish_decompress(&info);
  return true;
}

Result decode_jpeg(std::span<const std::uint8_t> bytes) {
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpeg_fail;
  error.manager.emit_message = jpeg_quiet;
  DecodedPicture picture;
  bool too_big = false;
  std::vector<std::uint8_t> row;
  const bool done = decode_jpeg_into(bytes, info, error, picture, too_big, row);
  jpeg_destroy_decompress(&info);
  if (too_big) return too_large();
  if (!done) return decode_error(error.message[0] ? error.message : "the picture is damaged");
  return picture;
}

}  // namespace

std::expected<DecodedPicture, CaptureError> decode_picture(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxPictureBytes) return too_large();
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() >= sizeof kPng && std::memcmp(bytes.data(), kPng, sizeof kPng) == 0) return decode_png(bytes);
  if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) return decode_jpeg(bytes);
  return std::unexpected(CaptureError{CaptureError::UnsupportedType{}});
}

}  // namespace quill::engine
