#include "create/convert_to_pdf.hpp"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <cos/document.hpp>
#include <testkit/picture_files.hpp>

namespace quill::create {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> png_of(std::uint32_t width, std::uint32_t height) {
  return testkit::png_of(width, height, PNG_FORMAT_RGBA,
                         std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 128));
}

std::vector<std::uint8_t> jpeg_of(std::uint32_t width, std::uint32_t height) {
  return testkit::jpeg_of(width, height, 3, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3, 90));
}

// The written file as the PDF tools see it.
struct Written {
  fs::path path;
  explicit Written(const cos::Buffer& bytes) {
    char name[] = "/tmp/create-XXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    path = name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  ~Written() { fs::remove(path); }
  std::string run(const std::string& command, const std::string& after = {}) const {
    std::string out;
    FILE* pipe = popen((command + " '" + path.string() + "' " + after + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
  }
};

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

// The page count qpdf reads, after its structure check passed.
int pages_of(const cos::Buffer& bytes) {
  EXPECT_TRUE(cos::Document::load(std::make_shared<const cos::Buffer>(bytes), {}));
  if (!have("qpdf")) return -1;
  Written file(bytes);
  EXPECT_NE(file.run("qpdf --check").find("No syntax or stream encoding errors"), std::string::npos);
  return std::atoi(file.run("qpdf --show-npages").c_str());
}

TEST(ConvertToPdf, OnePagePerPicture) {
  const auto a = png_of(40, 20), b = jpeg_of(16, 8);
  const std::span<const std::uint8_t> pictures[] = {a, b};
  auto pdf = images_to_pdf(pictures);
  ASSERT_TRUE(pdf) << pdf.error().message();
  if (have("qpdf")) EXPECT_EQ(pages_of(*pdf), 2);
  if (have("pdfinfo")) {
    Written file(*pdf);
    EXPECT_NE(file.run("pdfinfo").find("30 x 15 pts"), std::string::npos) << file.run("pdfinfo");
  }
  if (have("pdfimages")) {
    // The JPEG goes in as it is, not decoded and compressed again.
    Written file(*pdf);
    const std::string list = file.run("pdfimages -list");
    EXPECT_NE(list.find("jpeg"), std::string::npos) << list;
    EXPECT_NE(list.find("16     8"), std::string::npos) << list;
  }
}

TEST(ConvertToPdf, TextBecomesReadablePages) {
  std::string text = "Grüße aus Köln\n";
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
  auto pdf = convert_input_to_pdf("notes.TXT", std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  ASSERT_TRUE(pdf) << pdf.error().message();
  if (have("qpdf")) EXPECT_EQ(pages_of(*pdf), 3);  // 102 lines at 46 a page
  if (have("pdftotext")) {
    Written file(*pdf);
    const std::string all = file.run("pdftotext -enc UTF-8", "-");
    EXPECT_NE(all.find("Grüße aus Köln"), std::string::npos) << all;
    EXPECT_NE(all.find("line 99"), std::string::npos);
  }
  auto empty = text_to_pdf("");
  ASSERT_TRUE(empty);
  if (have("qpdf")) EXPECT_EQ(pages_of(*empty), 1);
}

TEST(ConvertToPdf, Refusals) {
  const std::string pdf = "%PDF-1.7\n";
  const auto bytes = [](const std::string& s) {
    return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  EXPECT_EQ(convert_input_to_pdf("a.pdf", bytes(pdf)).error().message(), "the file is already a PDF");
  EXPECT_EQ(convert_input_to_pdf("a.bin", bytes("xyz")).error().message(),
            "the file is not a PDF, a picture or a text file");
  EXPECT_EQ(convert_input_to_pdf("a.gif", bytes("GIF89a....")).error().message(), "the picture is damaged");
  const std::string bmp = std::string("BM") + std::string(12, '\0') + std::string("\x28\0\0\0", 4);
  EXPECT_EQ(convert_input_to_pdf("a.bmp", bytes(bmp)).error().message(),
            "only PNG, JPEG, TIFF, GIF and JPEG 2000 pictures can be turned into a PDF");
  auto cut = png_of(10, 10);
  cut.resize(cut.size() / 2);
  EXPECT_TRUE(convert_input_to_pdf("a.png", cut).error().message().starts_with("the picture is damaged"));
  const std::string jpeg_start = "\xff\xd8\xff\xe0";
  EXPECT_EQ(convert_input_to_pdf("a.jpg", bytes(jpeg_start)).error().message(), "the picture is damaged");
}

}  // namespace
}  // namespace quill::create
