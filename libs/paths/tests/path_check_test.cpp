#include "paths/path_check.hpp"

#include <gtest/gtest.h>

namespace quill::paths {
namespace {

using E = PathCheckError;

struct Case {
  const char* link;
  std::optional<const char*> document;
  std::variant<const char*, E> expected;
};

void check(const Case& c, bool posix) {
  std::optional<std::string_view> document;
  if (c.document) document = *c.document;
  auto result = posix ? resolve_posix_file_link(c.link, document) : resolve_file_link(c.link, document);
  const std::string label = std::string(c.link) + " | " + (c.document ? *c.document : "(none)");
  if (const auto* text = std::get_if<const char*>(&c.expected)) {
    ASSERT_TRUE(result) << label << ": " << message(result.error());
    EXPECT_EQ(*result, *text) << label;
  } else {
    ASSERT_FALSE(result) << label << " gave " << *result;
    EXPECT_EQ(result.error(), std::get<E>(c.expected)) << label;
  }
}

TEST(ResolveFileLink, WindowsForm) {
  const std::optional<const char*> none;
  const std::optional<const char*> work = "C:\\Work\\a.pdf";
  const Case cases[] = {
      {"", none, E::Invalid},
      {"a\tb.pdf", none, E::Invalid},
      {"a\u0085b.pdf", none, E::Invalid},
      {"a\uFF0Fb.pdf", none, E::Invalid},
      {"file:///C:/Work/a%20b.pdf?page=2#x", none, "C:\\Work\\a b.pdf"},
      {"FILE://localhost/c|/x.pdf", none, "c:\\x.pdf"},
      {"file://C:/x.pdf", none, "C:\\x.pdf"},
      {"file:///C:/caf%C3%A9.pdf", none, "C:\\caf\u00E9.pdf"},
      {"file:///C:/caf%E9.pdf", none, "C:\\caf\u00E9.pdf"},
      {"file:///C:/a%80.pdf", none, "C:\\a\u20AC.pdf"},
      {"file:///C:/100%.pdf", none, "C:\\100%.pdf"},
      {"file:///C:/a+b.pdf", none, "C:\\a+b.pdf"},
      {"file://server/share/a.pdf", none, E::OtherComputer},
      {"file:", none, E::Invalid},
      {"file://", none, E::Invalid},
      {"file://localhost", none, E::Invalid},
      {"file:///C:/a%00.pdf", none, E::Invalid},
      {"file:///C:/a%81.pdf", none, E::Invalid},  // U+0081 is a control character
      {"file:/C:", none, "C:"},
      {"ftp:a/b.pdf", none, E::NotFilePath},
      {"con:", none, E::Device},
      {"LPT1:x", none, E::Device},
      {"C:x.pdf", none, "C:x.pdf"},
      {"/C:/a.pdf", none, E::Invalid},
      {"b.pdf", work, "C:\\Work\\b.pdf"},
      {"..\\b.pdf", work, "C:\\b.pdf"},
      {"..\\..\\b.pdf", work, E::Invalid},
      {"\\b.pdf", work, "C:\\b.pdf"},
      {"c:b.pdf", work, "C:\\Work\\b.pdf"},
      {"D:b.pdf", work, "D:b.pdf"},
      {"C:", work, "C:\\Work"},
      {"sub\\b.pdf", none, "sub\\b.pdf"},
      {"..\\b.pdf", none, "..\\b.pdf"},
      {".", none, "."},
      {"a\\..", none, "."},
      {"\\\\srv\\sh\\b.pdf", "\\\\SRV\\Sh\\a.pdf", "\\\\srv\\sh\\b.pdf"},
      {"\\\\srv\\sh\\b.pdf", "C:\\a.pdf", E::OtherComputer},
      {"\\\\srv\\sh\\b.pdf", none, E::OtherComputer},
      {"b.pdf", "\\\\srv\\sh\\d\\a.pdf", "\\\\srv\\sh\\d\\b.pdf"},
      {"\\\\server", none, E::OtherComputer},
      {"\\\\server\\\\share", none, E::OtherComputer},
      {"\\\\.\\pipe\\x", none, E::Device},
      {"\\\\?\\C:", none, E::Device},
      {"\\??\\C:\\x", none, E::Device},
      {"\\\\?\\C:\\a\\b.pdf", none, "\\\\?\\C:\\a\\b.pdf"},
      {"\\\\?\\C:\\a\\\\b", none, E::Invalid},
      {"\\\\?\\C:\\a\\..\\b", none, E::Invalid},
      {"\\\\?\\C:\\a/b", none, E::Invalid},
      {"\\\\?\\UNC\\srv\\sh\\a.pdf", "\\\\srv\\sh\\d.pdf", "\\\\?\\UNC\\srv\\sh\\a.pdf"},
      {"\\\\.\\UNC\\srv\\sh\\a.pdf", "\\\\srv\\sh\\d.pdf", "\\\\srv\\sh\\a.pdf"},
      {"C:\\d\\con.txt", none, E::Device},
      {"C:\\d\\Nul .pdf", none, E::Device},
      {"C:\\d\\COM\u00B9.pdf", none, E::Device},
      {"C:\\d\\conout$", none, E::Device},
      {"C:\\d\\com10.pdf", none, "C:\\d\\com10.pdf"},
      {"C:\\d\\console.pdf", none, "C:\\d\\console.pdf"},
      {"C:\\d\\...\\a.pdf", none, E::Invalid},
      {"C:\\d\\a:b.pdf", none, E::Invalid},
      {"C:\\d\\report.pdf.", none, "C:\\d\\report.pdf."},
      {"C:/a/./b/../x.pdf", none, "C:\\a\\x.pdf"},
      {"C:\\a\\\\\\b\\", none, "C:\\a\\b"},
      {"C:\\..\\x.pdf", none, E::Invalid},
  };
  for (const auto& c : cases) check(c, false);
}

TEST(ResolveFileLink, DocumentPathThatIsNotText) {
  auto r = resolve_file_link("sub/b.pdf", std::string_view("/d/\xFF/a.pdf"));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "/d/\xFF/sub/b.pdf");
  EXPECT_EQ(resolve_file_link("../../../b.pdf", std::string_view("/d/\xFF/a.pdf")).error(), E::Invalid);
  // Other links ignore such a document path.
  EXPECT_EQ(*resolve_file_link("C:\\x.pdf", std::string_view("/d/\xFF/a.pdf")), "C:\\x.pdf");
}

TEST(ResolveFileLink, PosixForm) {
  const std::optional<const char*> none;
  const std::optional<const char*> home = "/home/u/d.pdf";
  const Case cases[] = {
      {"b.pdf", home, "/home/u/b.pdf"},
      {"./sub/../b.pdf", home, "/home/u/b.pdf"},
      {"../b.pdf", home, "/home/b.pdf"},
      {"../../../../../x.pdf", home, E::Invalid},
      {"/tmp/../../x.pdf", home, E::Invalid},
      {"file:///tmp/x.pdf", home, "/tmp/x.pdf"},
      {"file://localhost/tmp/a%20b.pdf#page=2", home, "/tmp/a b.pdf"},
      {"FILE:/tmp/x.pdf", none, "/tmp/x.pdf"},
      {"file://server/x.pdf", home, E::OtherComputer},
      {"file://", home, E::Invalid},
      {"file:///tmp/a%0A.pdf", home, E::Invalid},
      {"a\u2215b.pdf", home, E::Invalid},
      {"/tmp/a\x01.pdf", home, E::Invalid},
      {"http://x/y.pdf", home, E::NotFilePath},
      {"/home//u/./b.pdf", none, "/home/u/b.pdf"},
      {"b.pdf", none, "b.pdf"},
      {"../b.pdf", none, "../b.pdf"},
      {"b.pdf", "/../u/./v/../d.pdf", "/u/b.pdf"},
  };
  for (const auto& c : cases) check(c, true);
}

TEST(ReservedDeviceNames, CutAtDotOrColonAndTrailingSpaces) {
  for (const char* name : {"aux", "CON", "nul.tar.gz", "com1:", "Lpt9", "com\u00B2", "conin$", "prn  "})
    EXPECT_TRUE(is_reserved_device_name(name)) << name;
  for (const char* name : {"com10", "console", "com", "lpt\u00B4", "nul_", ""})
    EXPECT_FALSE(is_reserved_device_name(name)) << name;
}

TEST(CheckFileLink, RefusalsInOrder) {
  struct Refusal {
    const char* link;
    const char* text;
  };
  const std::string long_link(4097, 'a');
  EXPECT_EQ(check_file_link(long_link, "/d/a.pdf", true).error(), "the file specification is too long");
  for (auto r : {Refusal{"", "the file specification is empty"}, Refusal{" \t ", "the file specification is empty"},
                 Refusal{"a\u200Bb.pdf", "the file specification contains hidden or control characters"},
                 Refusal{"a\u00A0b.pdf", "the file specification contains hidden or control characters"},
                 Refusal{"https://x/a.pdf", "only local document paths are supported: the link is not a file path"},
                 Refusal{"file://srv/a.pdf", "only local document paths are supported: the path is on another computer"},
                 Refusal{"../../../a.pdf", "only local document paths are supported: the path is not valid"}}) {
    auto result = check_file_link(r.link, "/d/a.pdf", true);
    ASSERT_FALSE(result) << r.link;
    EXPECT_EQ(result.error(), r.text) << r.link;
  }
  EXPECT_EQ(check_file_link("b.pdf", std::nullopt, true).error(), "a relative link needs a source document path");
  EXPECT_EQ(check_file_link("b.pdf", std::nullopt, false).error(), "a relative link needs a source document path");
  EXPECT_EQ(*check_file_link("b c.pdf", "/d/a.pdf", true), "/d/b c.pdf");
  EXPECT_EQ(*check_file_link("b.pdf", "C:\\d\\a.pdf", false), "C:\\d\\b.pdf");
  EXPECT_EQ(*check_file_link("file:///C:/x.pdf", std::nullopt, false), "C:\\x.pdf");
}

}  // namespace
}  // namespace quill::paths
