#include <fcntl.h>
#include <gtest/gtest.h>

#include "test_files.hpp"
#include "ui/widgets/picture_file.hpp"
#include "ui/widgets/row_highlight.hpp"

namespace quill::ui::widgets {
namespace {

using theme::Rgba8;

TEST(RowHighlight, Fills) {
  const auto palette = theme::light_palette();
  EXPECT_EQ(row_highlight_fill(palette, 0, 0, false).a, 0);  // nothing painted
  EXPECT_EQ(row_highlight_fill(palette, 0, 0, true), palette.colors[16]);
  // lerp(#E3ECFD, #1B63E0, 0.16), each channel + 0.5 and truncated.
  EXPECT_EQ(row_highlight_fill(palette, 1, 0, true), (Rgba8{195, 214, 248, 255}));
  EXPECT_EQ(row_highlight_fill(palette, 0.3f, 1, true), palette.colors[13]);
  EXPECT_EQ(row_highlight_fill(palette, 1, 1, false), palette.colors[12]);
  // Half faded in: every channel, alpha included, halved (premultiplied).
  EXPECT_EQ(row_highlight_fill(palette, 0.5f, 0, false), (Rgba8{120, 120, 122, 128}));
}

TEST(PictureFile, ReadsAtMostOneByteOverTheLimit) {
  testing::TempFolder tmp;
  struct Case {
    std::size_t size, read;
  };
  for (auto c : {Case{4 * 1024 * 1024, 4 * 1024 * 1024}, Case{10 * 1024 * 1024, kPictureReadLimit}, Case{0, 0}}) {
    const auto file = tmp.path / "p.png";
    testing::write_all(file, std::string(c.size, 'x'));
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto bytes = read_picture_bytes(fd);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), c.read);
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // closed
  }
  EXPECT_FALSE(read_picture_bytes(-1));
}

TEST(PictureFile, DecodesWhatItRead) {
  testing::TempFolder tmp;
  auto open_file = [](const std::filesystem::path& file) { return ::open(file.c_str(), O_RDONLY | O_CLOEXEC); };
  // The one byte over the limit is what tells the decoder the file is too large.
  const auto big = tmp.path / "big.png";
  testing::write_all(big, std::string(10 * 1024 * 1024, 'x'));
  auto refused = read_picture_file(open_file(big));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(std::holds_alternative<engine::CaptureError::TooLarge>(refused.error().value));

  const auto text = tmp.path / "notes.png";
  testing::write_all(text, "not a picture");
  EXPECT_EQ(read_picture_file(open_file(text)).error().message(), "Choose a PNG or JPEG photo.");

  EXPECT_EQ(read_picture_file(-1).error().message(), "Couldn't read the photo: Bad file descriptor");

  // A real PNG: one white pixel.
  static constexpr unsigned char kPixel[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
      0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xff, 0xff, 0x3f, 0x00, 0x05, 0xfe, 0x02, 0xfe, 0x0d,
      0xef, 0x46, 0xb8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  const auto pixel = tmp.path / "pixel.png";
  testing::write_all(pixel, std::string(reinterpret_cast<const char*>(kPixel), sizeof kPixel));
  auto decoded = read_picture_file(open_file(pixel));
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(decoded->width, 1u);
  EXPECT_EQ(decoded->rgba, (std::vector<std::uint8_t>{255, 255, 255, 255}));
}

}  // namespace
}  // namespace quill::ui::widgets
