#include "ocr/image_input.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include "ocr/limits.hpp"

namespace {

using namespace quill;

TEST(ImageInput, EmptyImagesAreRefused) {
  const std::vector<std::uint8_t> pixels(12, 0);
  struct Case {
    std::size_t length;
    std::uint32_t width;
    std::uint32_t height;
  };
  const Case cases[] = {{0, 0, 0}, {0, 2, 2}, {12, 0, 2}, {12, 2, 0}, {12, 0, 0}};
  for (const Case& c : cases) {
    const auto r = ocr::prepare_image(std::span(pixels).first(c.length), c.width, c.height);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is<ocr::OcrError::EmptyImage>());
    EXPECT_EQ(r.error().message(), "the image is empty");
  }
}

TEST(ImageInput, RgbaLosesItsAlpha) {
  std::vector<std::uint8_t> rgba(4 * 2 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i);
  const auto r = ocr::prepare_image(rgba, 4, 2);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->samples, 3u);
  ASSERT_EQ(r->bytes().size(), 24u);
  for (std::size_t p = 0; p < 8; ++p) {
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(r->bytes()[p * 3 + k], rgba[p * 4 + k]);
  }
}

TEST(ImageInput, GreyAndRgbPassUnchanged) {
  const std::vector<std::uint8_t> grey(6, 7), rgb(18, 9);
  const auto g = ocr::prepare_image(grey, 3, 2);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->samples, 1u);
  EXPECT_EQ(g->bytes().data(), grey.data());  // not copied
  const auto c = ocr::prepare_image(rgb, 3, 2);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->samples, 3u);
  EXPECT_EQ(c->bytes().data(), rgb.data());
}

TEST(ImageInput, OtherLengthsAndOversizedImagesFailRecognition) {
  const std::vector<std::uint8_t> bytes(64, 0);
  struct Case {
    std::size_t length;
    std::uint32_t width;
    std::uint32_t height;
    std::string message;
  };
  const Case cases[] = {
      {12, 3, 2, "an image of 3x2 pixels needs 1, 3 or 4 bytes per pixel, but 12 bytes were given"},  // 2 per pixel
      {7, 3, 2, "an image of 3x2 pixels needs 1, 3 or 4 bytes per pixel, but 7 bytes were given"},
      {5, 3, 2, "an image of 3x2 pixels needs 1, 3 or 4 bytes per pixel, but 5 bytes were given"},
      {30, 3, 2, "an image of 3x2 pixels needs 1, 3 or 4 bytes per pixel, but 30 bytes were given"},  // 5 per pixel
      // Sides whose product overflows 32 bits.
      {64, 4294967295u, 4294967295u,
       "an image of 4294967295x4294967295 pixels needs 1, 3 or 4 bytes per pixel, but 64 bytes were given"},
  };
  for (const Case& c : cases) {
    const auto r = ocr::prepare_image(std::span(bytes).first(c.length), c.width, c.height);
    ASSERT_FALSE(r);
    ASSERT_TRUE(r.error().is<ocr::OcrError::Recognition>());
    EXPECT_EQ(r.error().message(), "text recognition failed: " + c.message);
  }
}

TEST(ImageInput, ImagesBeyondTesseractsLimitsAreRefusedUnread) {
  // Pages of address space that are never touched: the size check comes
  // before any pixel is read.
  const std::size_t wide = ocr::max_image_side + 1;
  const std::size_t tall_w = 20000, tall_h = 20001;  // 400,020,000 pixels
  const std::size_t length = tall_w * tall_h;
  void* map = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(map), length);
  struct Case {
    std::size_t length;
    std::uint32_t width;
    std::uint32_t height;
  };
  const Case cases[] = {{wide, static_cast<std::uint32_t>(wide), 1},
                        {wide * 3, 1, static_cast<std::uint32_t>(wide)},
                        {length, static_cast<std::uint32_t>(tall_w), static_cast<std::uint32_t>(tall_h)}};
  for (const Case& c : cases) {
    const auto r = ocr::prepare_image(bytes.first(c.length), c.width, c.height);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              fmt::format("text recognition failed: the image of {}x{} pixels is too large (at most 32767 pixels a "
                          "side and 400000000 pixels)",
                          c.width, c.height));
  }
  ::munmap(map, length);
}

}  // namespace
