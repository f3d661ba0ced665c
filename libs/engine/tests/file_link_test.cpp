#include "engine/file_link.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

TEST(FileLink, RefusedSpecificationsAndTheirTexts) {
  struct Case {
    std::string specification;
    std::optional<std::string_view> source;
    std::string text;
  };
  const Case cases[] = {
      {"   ", "/home/a/doc.pdf", "the file specification is empty"},
      {std::string(4097, 'a'), "/home/a/doc.pdf", "the file specification is too long"},
      {"a\x01.pdf", "/home/a/doc.pdf", "the file specification contains hidden or control characters"},
      {"https://example.com/a.pdf", "/home/a/doc.pdf", "only local document paths are supported: the link is not a file path"},
      {"mailto:a@b.c", std::nullopt, "only local document paths are supported: the link is not a file path"},
      {"file://server/share/a.pdf", "/home/a/doc.pdf", "only local document paths are supported: the path is on another computer"},
      {"other.pdf", std::nullopt, "a relative link needs a source document path"},
  };
  for (const Case& c : cases) {
    auto checked = check_link_target(c.specification, c.source);
    ASSERT_FALSE(checked) << c.specification;
    EXPECT_EQ(checked.error().message(), c.text) << c.specification;
  }
  EXPECT_TRUE(check_link_target(std::string(4092, 'a') + ".pdf", "/home/a/doc.pdf"));
  EXPECT_EQ(check_link_target("../b/../other.pdf", "/home/a/doc.pdf").value_or(""), "/home/other.pdf");
  EXPECT_EQ(check_link_target("/x/y.pdf", std::nullopt).value_or(""), "/x/y.pdf");
}

TEST(FileLink, ReadOnlyRegularPdfFilesWithinTheLimit) {
  test::TempDir dir;
  test::write_file(dir / "a.PDF", std::string("%PDF-1.7\n"));
  auto bytes = read_linked_file(dir / "a.PDF");
  ASSERT_TRUE(bytes);
  EXPECT_EQ((*bytes)->size(), 9u);

  test::write_file(dir / "a.txt", std::string("x"));
  std::filesystem::create_directories(dir / "folder.pdf");
  std::filesystem::create_symlink(dir / "a.PDF", dir / "link.pdf");
  struct Case {
    std::filesystem::path path;
    std::string text;
  };
  const Case cases[] = {
      {dir / "a.txt", "the linked file is not a .pdf file"},
      {dir / "folder.pdf", "the linked path is not a regular file"},
      {dir / "link.pdf", "the linked path is not a regular file"},
      {dir / "missing.pdf", "the linked file couldn't be read: No such file or directory"},
  };
  for (const Case& c : cases) {
    auto read = read_linked_file(c.path);
    ASSERT_FALSE(read) << c.path;
    EXPECT_EQ(read.error().message(), c.text);
  }

  // Sparse files: no real disk use for the 1 GiB limit.
  test::write_file(dir / "b.pdf", std::string("%PDF-1.7\n"));
  std::filesystem::resize_file(dir / "b.pdf", (1ull << 30) + 1);
  auto over = read_linked_file(dir / "b.pdf");
  ASSERT_FALSE(over);
  EXPECT_TRUE(over.error().is<LinkError::TooLarge>());
}

}  // namespace
}  // namespace quill::engine
