// Blanking covered pixels in an image's own samples.

#include <gtest/gtest.h>

#include "redact/image_pixels.hpp"
#include "redact_fixture.hpp"

using namespace redact_test;

namespace {

cos::Stream image(const std::string& entries, const std::string& samples) {
  auto doc = cos::Document::new_empty();
  cos::Dictionary dict = dict_of(doc, "<< /Subtype /Image " + entries + " >>");
  return cos::Stream::create(dict, samples);
}

std::string samples_of(const redact::PixelRedaction& result) {
  const auto* replaced = std::get_if<redact::PixelRedaction::Replaced>(&result.outcome);
  if (replaced == nullptr) return "<not replaced>";
  auto decoded = replaced->stream.decode_strict();
  return decoded ? std::string(decoded->begin(), decoded->end()) : "<undecodable>";
}

const content::Matrix unit{100, 0, 0, 100, 0, 0};  // the image at 0 0 100 100

}  // namespace

TEST(ImagePixels, RgbPixelsUnderAMarkBecomeZero) {
  auto doc = cos::Document::new_empty();
  // 2 x 1 RGB: the mark covers the left pixel only.
  const auto stream = image("/Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Metadata 9 0 R "
                            "/DecodeParms << /Predictor 1 >> /Decode [0 1 0 1 0 1]",
                            "\xff\xee\xdd\xcc\xbb\xaa");
  const std::vector<Rect> marks = {{0, 0, 40, 100}};
  const auto result = redact::redact_image_pixels(doc, stream, unit, marks);
  EXPECT_EQ(samples_of(result), std::string("\0\0\0\xcc\xbb\xaa", 6));
  const auto& copy = std::get<redact::PixelRedaction::Replaced>(result.outcome).stream.dict;
  EXPECT_TRUE(copy.get("Filter")->is_name("FlateDecode"));
  EXPECT_FALSE(copy.contains_key("DecodeParms"));
  EXPECT_FALSE(copy.contains_key("Length"));
  EXPECT_FALSE(copy.contains_key("Metadata"));
  EXPECT_TRUE(copy.contains_key("Decode"));
}

TEST(ImagePixels, TouchingPixelsStay) {
  auto doc = cos::Document::new_empty();
  const auto stream = image("/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "\x11\x22");
  const std::vector<Rect> edge = {{50, 0, 60, 100}};  // touches pixel 0's right edge, covers pixel 1 in part
  EXPECT_EQ(samples_of(redact::redact_image_pixels(doc, stream, unit, edge)), std::string("\x11\0", 2));
  const std::vector<Rect> outside = {{100, 0, 120, 100}};
  EXPECT_TRUE(std::holds_alternative<redact::PixelRedaction::Unchanged>(
      redact::redact_image_pixels(doc, stream, unit, outside).outcome));
}

TEST(ImagePixels, MasksAndPackedSamples) {
  auto doc = cos::Document::new_empty();
  const std::vector<Rect> left_half = {{0, 0, 50, 100}};
  // 8 x 1 image mask, all zero: the left four pixels get bit 1.
  EXPECT_EQ(samples_of(redact::redact_image_pixels(doc, image("/Width 8 /Height 1 /ImageMask true", std::string(1, '\0')),
                                                   unit, left_half)),
            "\xf0");
  EXPECT_EQ(samples_of(redact::redact_image_pixels(
                doc, image("/Width 8 /Height 1 /ImageMask true /Decode [1 0]", "\xff"), unit, left_half)),
            "\x0f");
  // 4-bit Indexed: index 0 for covered pixels; 16-bit: both bytes.
  EXPECT_EQ(samples_of(redact::redact_image_pixels(
                doc, image("/Width 2 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <000000ffffff>] /BitsPerComponent 4", "\x77"),
                unit, left_half)),
            "\x07");
  EXPECT_EQ(samples_of(redact::redact_image_pixels(
                doc, image("/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 16", "\x12\x34\x56\x78"), unit,
                left_half)),
            std::string("\0\0\x56\x78", 4));
  EXPECT_EQ(samples_of(redact::redact_image_pixels(
                doc, image("/Width 2 /Height 1 /ColorSpace /DeviceCMYK /BitsPerComponent 8", "12345678"), unit,
                left_half)),
            std::string("\0\0\0\0" "5678", 8));
}

TEST(ImagePixels, ImagesThatCantBeRewritten) {
  auto doc = cos::Document::new_empty();
  const std::vector<Rect> marks = {{0, 0, 50, 100}};
  const std::string rgb = "/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8";
  for (const std::string& entries :
       {rgb + " /Filter /DCTDecode", rgb + " /SMask 3 0 R", rgb + " /Mask [0 1]", rgb + " /Filter 4 0 R",
        std::string("/Width 1 /Height 1 /ColorSpace [/DeviceN [/a /b] /DeviceRGB 5 0 R] /BitsPerComponent 8"),
        std::string("/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 3"),
        std::string("/Width 0 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8"),
        std::string("/Width 1.5 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8"),
        std::string("/Width 8193 /Height 8192 /ColorSpace /DeviceGray /BitsPerComponent 1")}) {
    EXPECT_TRUE(std::holds_alternative<redact::PixelRedaction::NotRedactable>(
        redact::redact_image_pixels(doc, image(entries, "abc"), unit, marks).outcome))
        << entries;
  }
  // One byte short.
  EXPECT_TRUE(std::holds_alternative<redact::PixelRedaction::NotRedactable>(
      redact::redact_image_pixels(doc, image(rgb, "ab"), unit, marks).outcome));
  // Longer data: only the first bytes are written.
  EXPECT_EQ(samples_of(redact::redact_image_pixels(doc, image(rgb, "abcdef"), unit, marks)), std::string(3, '\0'));
  // Exactly the pixel limit is examined.
  const auto at_limit = redact::redact_image_pixels(
      doc, image("/Width 8192 /Height 8192 /ColorSpace /DeviceGray /BitsPerComponent 1", std::string(8388608, '\xff')),
      unit, std::vector<Rect>{{0, 99.99, 0.01, 100}});
  EXPECT_TRUE(std::holds_alternative<redact::PixelRedaction::Replaced>(at_limit.outcome));
}
