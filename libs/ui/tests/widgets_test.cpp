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
    auto bytes = read_picture_file(fd);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), c.read);
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // closed
  }
  EXPECT_FALSE(read_picture_file(-1));
}

}  // namespace
}  // namespace quill::ui::widgets
