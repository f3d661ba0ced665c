// The renderer's font choice as MuPDF draws it: rasters of non-embedded fonts
// compared with rasters of the faces they should be drawn with.
#include <gtest/gtest.h>

#include <fonts/builtin_faces.hpp>

#include "raster_compare.hpp"
#include "render/pdf_handle.hpp"
#include "test_pdf.hpp"

using namespace quill;

namespace {

// Extra objects are numbered from 4.
const std::vector<std::string> kFonts = {
    // 4, 5: a simple TrueType font whose name only hints at a serif family.
    "<< /Type /Font /Subtype /TrueType /BaseFont /LiberationSerif /FirstChar 32 /LastChar 126 "
    "/Encoding /WinAnsiEncoding /FontDescriptor 5 0 R >>",
    "<< /Type /FontDescriptor /FontName /LiberationSerif /Flags 32 /FontBBox [0 -200 1000 900] /ItalicAngle 0 "
    "/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>",
    // 6: the standard faces.
    "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>",
    // 7, 8, 9: Japan1 CID fonts by name.
    "<< /Type /Font /Subtype /Type0 /BaseFont /Ryumin-Light /Encoding /Identity-H /DescendantFonts [10 0 R] >>",
    "<< /Type /Font /Subtype /Type0 /BaseFont /MS-Mincho /Encoding /Identity-H /DescendantFonts [11 0 R] >>",
    "<< /Type /Font /Subtype /Type0 /BaseFont /MS-Gothic /Encoding /Identity-H /DescendantFonts [12 0 R] >>",
    "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Ryumin-Light /CIDSystemInfo << /Registry (Adobe) "
    "/Ordering (Japan1) /Supplement 2 >> /FontDescriptor 13 0 R >>",
    "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /MS-Mincho /CIDSystemInfo << /Registry (Adobe) "
    "/Ordering (Japan1) /Supplement 2 >> /FontDescriptor 13 0 R >>",
    "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /MS-Gothic /CIDSystemInfo << /Registry (Adobe) "
    "/Ordering (Japan1) /Supplement 2 >> /FontDescriptor 13 0 R >>",
    "<< /Type /FontDescriptor /FontName /X /Flags 4 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 "
    "/Descent -200 /CapHeight 700 /StemV 80 >>",
};

test::TestPage latin(const char* resource) {
  return {300, 80, std::string("BT /F 40 Tf 10 20 Td (Hamburg) Tj ET"),
          "", std::string("<< /Font << /F ") + resource + " >> >>"};
}

test::TestPage japanese(const char* resource) {
  // CID 843 is HIRAGANA LETTER A in Adobe-Japan1.
  return {120, 120, "BT /F 96 Tf 10 20 Td <034B> Tj ET", "", std::string("<< /Font << /F ") + resource + " >> >>"};
}

render::RenderRequest page(std::uint64_t index) {
  render::RenderRequest r;
  r.page = index;
  return r;
}

bool same_pixels(const render::RenderResult& a, const render::RenderResult& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

std::size_t dark_pixels(const render::RenderResult& r) {
  std::size_t n = 0;
  for (std::uint32_t p : r.pixels) n += (p & 0xFF) < 128 ? 1 : 0;
  return n;
}

TEST(FontHooks, NameHintsChooseTheStandardFace) {
  const std::string pdf = test::build_pdf({latin("4 0 R"), latin("6 0 R"), latin("3 0 R")}, kFonts);
  render::PdfHandle handle(test::shared(pdf), {});
  auto hinted = handle.render_page(page(0));
  auto times = handle.render_page(page(1));
  auto helvetica = handle.render_page(page(2));
  ASSERT_FALSE(hinted.error || times.error || helvetica.error);
  EXPECT_GT(dark_pixels(hinted), 100u);
  EXPECT_TRUE(same_pixels(hinted, times));
  EXPECT_FALSE(same_pixels(hinted, helvetica));
}

TEST(FontHooks, Japan1FontsGetTheBuiltInFacesByName) {
  if (fonts::japanese_faces().empty()) GTEST_SKIP() << "no built-in Japanese face in this build";
  const std::string pdf = test::build_pdf({japanese("7 0 R"), japanese("8 0 R"), japanese("9 0 R")}, kFonts);
  render::PdfHandle handle(test::shared(pdf), {});
  auto ryumin = handle.render_page(page(0));
  auto mincho = handle.render_page(page(1));
  auto gothic = handle.render_page(page(2));
  ASSERT_FALSE(ryumin.error || mincho.error || gothic.error);
  EXPECT_GT(dark_pixels(mincho), 100u);
  EXPECT_GT(dark_pixels(gothic), 100u);
  EXPECT_TRUE(same_pixels(ryumin, mincho));   // both Mincho
  EXPECT_FALSE(same_pixels(mincho, gothic));  // Gothic is another face
}

}  // namespace
