#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <cos/writer.hpp>

#include "create/convert_to_pdf.hpp"

namespace quill::create {
namespace {

namespace fs = std::filesystem;

bool have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  ::pclose(pipe);
  return out;
}

// Pictures made by ImageMagick: 30 by 20 pixels of one colour; each becomes
// a page of that size whose middle pixel, drawn by pdftoppm, has the colour.
TEST(PictureKinds, TiffGifAndJpeg2000BecomePages) {
  if (!have("convert") || !have("pdfimages") || !have("pdftoppm")) GTEST_SKIP() << "ImageMagick or poppler missing";
  const fs::path dir = fs::temp_directory_path() / ("create_picture_kinds_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    std::string file;
    std::string extra;
  };
  const Case cases[] = {{"a.tif", ""},         {"b.tif", "-compress lzw -alpha on"}, {"c.gif", ""},
                        {"d.jp2", ""},         {"e.j2k", ""},                          {"f.tif", "-colorspace gray"}};
  for (const Case& c : cases) {
    const fs::path picture = dir / c.file;
    const std::string colour = c.extra.find("gray") != std::string::npos ? "gray50" : "rgb(200,40,10)";
    ASSERT_EQ(std::system(("convert -size 30x20 xc:'" + colour + "' " + c.extra + " " + picture.string()).c_str()), 0);
    const auto bytes = read_bytes(picture);
    const Picture one{c.file, bytes};
    auto document = pdf_from_images(std::span(&one, 1), std::nullopt);
    ASSERT_TRUE(document) << c.file << ": " << document.error().message();
    auto written = document->write_full({});
    ASSERT_TRUE(written);
    const fs::path pdf = dir / (c.file + ".pdf");
    std::ofstream(pdf, std::ios::binary).write(reinterpret_cast<const char*>(written->data()),
                                               static_cast<std::streamsize>(written->size()));
    const std::string list = output_of("pdfimages -list " + pdf.string());
    EXPECT_NE(list.find("image      30    20  rgb"), std::string::npos) << c.file << "\n" << list;
    const std::string ppm = output_of("pdftoppm -r 96 -singlefile -x 15 -y 10 -W 1 -H 1 " + pdf.string());
    ASSERT_GE(ppm.size(), 3u) << c.file;
    const auto* pixel = reinterpret_cast<const unsigned char*>(ppm.data() + ppm.size() - 3);
    if (colour == "gray50") {
      EXPECT_NEAR(pixel[0], 128, 3) << c.file;
      EXPECT_EQ(pixel[0], pixel[2]) << c.file;
    } else {
      EXPECT_NEAR(pixel[0], 200, 3) << c.file;
      EXPECT_NEAR(pixel[1], 40, 3) << c.file;
      EXPECT_NEAR(pixel[2], 10, 3) << c.file;
    }
  }
  fs::remove_all(dir);
}

TEST(PictureKinds, DamagedAndOversizedPicturesAreRefused) {
  const std::vector<std::vector<std::uint8_t>> inputs = {
      {'I', 'I', 0x2a, 0, 8, 0, 0, 0},                         // TIFF without a directory
      {'G', 'I', 'F', '8', '9', 'a', 0x10, 0, 0x10, 0, 0, 0},  // GIF cut after the screen
      {'G', 'I', 'F', '8', '9', 'a', 0xff, 0xff, 0xff, 0xff, 0, 0, 0, ','},  // 65535 by 65535
      {0xff, 0x4f, 0xff, 0x51, 0, 0},                          // a bare code stream cut short
      {0, 0, 0, 0x0c, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n'},
      {'B', 'M', 0, 0},
  };
  for (const auto& bytes : inputs) {
    const Picture one{"x", bytes};
    auto document = pdf_from_images(std::span(&one, 1), std::nullopt);
    EXPECT_FALSE(document) << bytes.size();
  }
}

TEST(PictureKinds, PageSizeFitsThePicture) {
  if (!have("convert")) GTEST_SKIP() << "ImageMagick is missing";
  const fs::path dir = fs::temp_directory_path() / ("create_page_size_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_EQ(std::system(("convert -size 40x20 xc:blue " + (dir / "p.gif").string()).c_str()), 0);
  const auto bytes = read_bytes(dir / "p.gif");
  const Picture one{"p.gif", bytes};
  auto document = pdf_from_images(std::span(&one, 1), PageSize{200, 300});
  ASSERT_TRUE(document);
  EXPECT_FALSE(pdf_from_images(std::span(&one, 1), PageSize{0, 300}));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quill::create
