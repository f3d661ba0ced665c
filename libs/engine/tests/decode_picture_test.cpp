#include "engine/decode_picture.hpp"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <cstring>

#include <testkit/picture_files.hpp>

namespace quill::engine {
namespace {

// Red pixels of the given strength.
std::vector<std::uint8_t> png_of(std::uint32_t width, std::uint32_t height, std::uint8_t red) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3, 0);
  for (std::size_t i = 0; i < pixels.size(); i += 3) pixels[i] = red;
  return testkit::png_of(width, height, PNG_FORMAT_RGB, pixels);
}

// Blue pixels.
std::vector<std::uint8_t> jpeg_of(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3, 0);
  for (std::size_t i = 2; i < pixels.size(); i += 3) pixels[i] = 255;
  return testkit::jpeg_of(width, height, 3, pixels);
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
