#include "engine/picture_intake.hpp"

#include <cstdio>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <testkit/picture_files.hpp>
#include "pictures/picture_codecs.hpp"

namespace quill::engine {
namespace {

using testkit::Bytes;
using testkit::jpeg_of;
using testkit::png_of;

Bytes grey_png(std::uint32_t width, std::uint32_t height) {
  return png_of(width, height, PNG_FORMAT_GRAY, Bytes(std::size_t{width} * height, 128));
}

// An APP1 Exif segment with one Orientation entry, right after SOI.
Bytes with_orientation(Bytes jpeg, std::uint16_t orientation, bool little) {
  auto u16 = [&](Bytes& out, std::uint16_t v) {
    if (little) out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    else out.insert(out.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
  };
  Bytes tiff;
  tiff.insert(tiff.end(), little ? std::initializer_list<std::uint8_t>{'I', 'I'} : std::initializer_list<std::uint8_t>{'M', 'M'});
  u16(tiff, 42);
  u16(tiff, little ? 8 : 0);
  u16(tiff, little ? 0 : 8);  // IFD offset 8 as a 32-bit value
  u16(tiff, 1);
  u16(tiff, 0x0112);
  u16(tiff, 3);
  u16(tiff, little ? 1 : 0);
  u16(tiff, little ? 0 : 1);  // count 1
  u16(tiff, orientation);
  u16(tiff, 0);
  u16(tiff, 0);
  u16(tiff, 0);  // next IFD
  Bytes segment{0xFF, 0xE1};
  const std::size_t length = 2 + 6 + tiff.size();
  segment.push_back(static_cast<std::uint8_t>(length >> 8));
  segment.push_back(static_cast<std::uint8_t>(length));
  segment.insert(segment.end(), {'E', 'x', 'i', 'f', 0, 0});
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

TEST(PictureIntake, WorkingSizeIsExact) {
  struct Case {
    std::uint32_t w, h, bw, bh;
  };
  for (const Case& c : {Case{8192, 4096, 2896, 1448}, Case{6000, 4000, 2508, 1672}, Case{3000, 3000, 2048, 2048},
                        Case{2049, 2048, 2048, 2047}, Case{8192, 1, 4096, 1}}) {
    EXPECT_EQ(picture::working_box(c.w, c.h), std::make_pair(c.bw, c.bh)) << c.w << "x" << c.h;
  }
}

TEST(PictureIntake, LargePicturesShrinkToTheWorkingSize) {
  struct Case {
    Bytes bytes;
    std::uint32_t w, h;
  };
  const Case cases[] = {
      {grey_png(8192, 4096), 2896, 1448},
      {jpeg_of(6000, 4000, 1, Bytes(6000u * 4000u, 90)), 2508, 1672},
      {grey_png(3000, 3000), 2048, 2048},
      {grey_png(2049, 2048), 2048, 2047},
      {grey_png(4000, 100), 4000, 100},
  };
  for (const Case& c : cases) {
    auto picture = read_picture(c.bytes);
    ASSERT_TRUE(picture) << picture.error().message();
    EXPECT_EQ(picture->width, c.w);
    EXPECT_EQ(picture->height, c.h);
    ASSERT_EQ(picture->pixels.size(), std::size_t{c.w} * c.h * picture->channels);
    // A flat picture stays flat through the averaging.
    EXPECT_NEAR(picture->pixels[picture->pixels.size() / 2], picture->pixels[0], 1);
  }
}

TEST(PictureIntake, Refusals) {
  const std::string too_large = "Choose an image smaller than 4 MiB and 32 megapixels (at most 8192 pixels per side).";
  auto wide = read_picture(grey_png(8193, 10));
  ASSERT_FALSE(wide);
  EXPECT_EQ(wide.error().message(), too_large);

  Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};
  auto refused = read_picture(gif);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Choose a PNG or JPEG image.");
  auto photo = load_photo(gif);
  ASSERT_FALSE(photo);
  EXPECT_EQ(photo.error().message(), "Choose a PNG or JPEG photo.");
  for (Bytes other : {Bytes{'B', 'M', 0, 0}, Bytes{'R', 'I', 'F', 'F', 9, 9, 9, 9, 'W', 'E', 'B', 'P'},
                      Bytes{'I', 'I', 0x2a, 0}, Bytes{'x'}, Bytes{}}) {
    EXPECT_TRUE(read_picture(other).error().is<PictureError::UnsupportedType>());
  }

  // Size is tested before anything else, at exactly one byte over.
  Bytes padded = grey_png(10, 10);
  padded.resize(4194304, 0);
  EXPECT_TRUE(read_picture(padded)) << "4 MiB exactly is examined";
  padded.push_back(0);
  EXPECT_TRUE(read_picture(padded).error().is<PictureError::TooLarge>());
  EXPECT_EQ(load_photo(padded).error().message(),
            "Choose a photo smaller than 4 MiB and 32 megapixels (at most 8192 pixels per side).");

  Bytes truncated = grey_png(64, 64);
  truncated.resize(truncated.size() / 2);
  auto broken = read_picture(truncated);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().is<PictureError::Decode>()) << broken.error().message();
  EXPECT_TRUE(broken.error().message().starts_with("Couldn't decode the signature image: "));

  Bytes bad_jpeg = jpeg_of(16, 16, 1, Bytes(256, 7));
  bad_jpeg.resize(bad_jpeg.size() / 3);
  bad_jpeg[bad_jpeg.size() - 1] = 0xFF;
  EXPECT_FALSE(read_picture(bad_jpeg).error().is<PictureError::TooLarge>());
}

TEST(PictureIntake, ExifOrientationTurnsThePictureUpright) {
  // 16 wide, 32 high: red above, blue below.
  Bytes pixels;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x)
      pixels.insert(pixels.end(), y < 16 ? std::initializer_list<std::uint8_t>{255, 0, 0}
                                         : std::initializer_list<std::uint8_t>{0, 0, 255});
  const Bytes plain = jpeg_of(16, 32, 3, pixels);
  auto upright = read_picture(plain);
  ASSERT_TRUE(upright);
  for (bool little : {true, false}) {
    auto turned = read_picture(with_orientation(plain, 6, little));
    ASSERT_TRUE(turned);
    ASSERT_EQ(turned->width, 32u);
    ASSERT_EQ(turned->height, 16u);
    // A quarter turn clockwise: the bottom (blue) comes to the left.
    EXPECT_GT(turned->pixels[2], 200);
    EXPECT_GT(turned->pixels[(31) * 3], 200);
    for (std::uint32_t y = 0; y < 16; ++y)
      for (std::uint32_t x = 0; x < 32; ++x)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(turned->pixels[(y * 32 + x) * 3 + c], upright->pixels[((31 - x) * 16 + y) * 3 + c]);
  }
  struct Case {
    int orientation;
    std::uint32_t w;
  };
  for (const Case& c : {Case{1, 16}, Case{3, 16}, Case{5, 32}, Case{8, 32}, Case{9, 16}}) {
    auto turned = read_picture(with_orientation(plain, static_cast<std::uint16_t>(c.orientation), true));
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->width, c.w) << c.orientation;
  }
}

TEST(PhotoIntake, ComesBackAsRgb) {
  auto grey = load_photo(png_of(2, 1, PNG_FORMAT_GRAY, {10, 200}));
  ASSERT_TRUE(grey);
  EXPECT_EQ((*grey)->channels, 3);
  EXPECT_EQ((*grey)->pixels, (Bytes{10, 10, 10, 200, 200, 200}));
  auto alpha = load_photo(png_of(1, 1, PNG_FORMAT_RGBA, {1, 2, 3, 4}));
  ASSERT_TRUE(alpha);
  EXPECT_EQ((*alpha)->pixels, (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace quill::engine
