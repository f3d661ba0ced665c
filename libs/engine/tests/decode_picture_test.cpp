#include "engine/decode_picture.hpp"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <cstring>

namespace quill::engine {
namespace {

std::vector<std::uint8_t> png_of(std::uint32_t width, std::uint32_t height, std::uint8_t red) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3, 0);
  for (std::size_t i = 0; i < pixels.size(); i += 3) pixels[i] = red;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> jpeg_of(std::uint32_t width, std::uint32_t height) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(width * 3);
  for (std::uint32_t x = 0; x < width; ++x) row[x * 3 + 2] = 255;  // blue
  while (info.next_scanline < height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

TEST(DecodePicture, PngAndJpegBecomeRgba) {
  auto png = decode_picture(png_of(3, 2, 200));
  ASSERT_TRUE(png) << png.error().message();
  EXPECT_EQ(png->width, 3u);
  EXPECT_EQ(png->height, 2u);
  ASSERT_EQ(png->rgba.size(), 24u);
  EXPECT_EQ(png->rgba[0], 200);
  EXPECT_EQ(png->rgba[3], 255);

  auto jpeg = decode_picture(jpeg_of(16, 8));
  ASSERT_TRUE(jpeg) << jpeg.error().message();
  EXPECT_EQ(jpeg->width, 16u);
  EXPECT_EQ(jpeg->height, 8u);
  ASSERT_EQ(jpeg->rgba.size(), 16u * 8 * 4);
  EXPECT_LT(jpeg->rgba[0], 16);
  EXPECT_GT(jpeg->rgba[2], 240);
  EXPECT_EQ(jpeg->rgba[3], 255);
}

TEST(DecodePicture, Refusals) {
  const std::string unsupported = "Choose a PNG or JPEG photo.";
  EXPECT_EQ(decode_picture({}).error().message(), unsupported);
  const std::uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
  EXPECT_EQ(decode_picture(gif).error().message(), unsupported);

  // Over 4 MiB is refused before the type is even looked at.
  std::vector<std::uint8_t> big = png_of(2, 2, 1);
  big.resize(kMaxPictureBytes + 1);
  EXPECT_TRUE(std::holds_alternative<CaptureError::TooLarge>(decode_picture(big).error().value));
  big.resize(kMaxPictureBytes);  // exactly the limit is decoded; the zeros after the picture don't count
  auto at_limit = decode_picture(big);
  ASSERT_TRUE(at_limit) << at_limit.error().message();
  EXPECT_EQ(at_limit->width, 2u);

  EXPECT_TRUE(std::holds_alternative<CaptureError::TooLarge>(decode_picture(png_of(8193, 1, 0)).error().value));
  EXPECT_TRUE(std::holds_alternative<CaptureError::TooLarge>(decode_picture(jpeg_of(1, 8193)).error().value));

  // Damaged files give the decoder's complaint, never a crash.
  for (auto bytes : {png_of(4, 4, 9), jpeg_of(8, 8)}) {
    bytes.resize(bytes.size() / 2);
    bytes[bytes.size() / 2] ^= 0xff;
    auto cut = decode_picture(bytes);
    if (cut) continue;  // libjpeg fills a short stream with grey
    EXPECT_TRUE(std::holds_alternative<CaptureError::Decode>(cut.error().value)) << cut.error().message();
  }
  std::vector<std::uint8_t> header_only = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::holds_alternative<CaptureError::Decode>(decode_picture(header_only).error().value));
  std::vector<std::uint8_t> jpeg_start = {0xff, 0xd8, 0xff, 0xe0, 0, 2};
  EXPECT_TRUE(std::holds_alternative<CaptureError::Decode>(decode_picture(jpeg_start).error().value));
}

}  // namespace
}  // namespace quill::engine
