#include <gtest/gtest.h>

#include "inspect_fixture.hpp"
#include "render/attachments.hpp"

using namespace quill;

namespace {

using Named = render::AttachmentLocator::Named;
using Annotation = render::AttachmentLocator::Annotation;

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string flate(const std::string& data) {
  const cos::Stream s = cos::Stream::new_flate(cos::Dictionary(), data);
  return std::string(s.data.view());
}

TEST(ReadAttachment, FindsTheFileAndItsBytes) {
  const std::string raw = std::string("raw\0bytes\r\n", 11);
  auto b = test::simple_document(1, "/Names << /EmbeddedFiles 5 0 R >>");
  b.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 12 0 R] >>");
  b.add("<< /Subtype /FileAttachment /FS << /EF << /F 6 0 R >> >> >>");                       // 4
  b.add("<< /Kids [8 0 R] /Names [(raw) << /EF << /F 6 0 R >> >> (dup) << /EF << /F 7 0 R >> >>] >>");  // 5
  b.add(test::stream_object("", raw));                                                       // 6
  b.add(test::stream_object("/Filter /FlateDecode", flate("decoded text")));                 // 7
  b.add("<< /Names [(dup) << /EF << /F 6 0 R >> >> (both) << /EF << /F 6 0 R /UF 7 0 R >> >> "
        "(ufbad) << /EF << /F 6 0 R /UF 11 0 R >> >> (none) << /EF << >> >> (string) (external.pdf) "
        "(external) << /F (x.pdf) >> /named << /EF << /F 7 0 R >> >>] >>");                     // 8
  b.add("<< >>");                                                                             // 9
  b.add("<< >>");                                                                             // 10
  b.add("(not a stream)");                                                                    // 11
  b.add("<< /Subtype /Text >>");                                                              // 12
  const auto bytes = test::bytes_of(b.build());

  auto read = [&](render::AttachmentLocator locator) { return render::read_attachment(bytes, std::nullopt, locator); };
  using L = render::AttachmentLocator;
  struct Case {
    const char* what;
    L locator;
    std::expected<std::string, std::string> expected;
  };
  const Case cases[] = {
      {"unfiltered, byte for byte", L{Named{"raw"}}, raw},
      {"the first of two equal keys", L{Named{"dup"}}, std::string("decoded text")},
      {"/UF before /F", L{Named{"both"}}, std::string("decoded text")},
      {"a /UF that is no stream", L{Named{"ufbad"}}, std::unexpected(std::string("expected Stream, found String"))},
      {"neither /UF nor /F", L{Named{"none"}}, std::unexpected(std::string("no embedded stream"))},
      {"a plain string", L{Named{"string"}}, std::unexpected(std::string("bad file specification"))},
      {"no /EF", L{Named{"external"}}, std::unexpected(std::string("the file is not embedded (external reference)"))},
      {"an empty name finds a name key", L{Named{""}}, std::string("decoded text")},
      {"no such key", L{Named{"nothing"}}, std::unexpected(std::string("attachment not found"))},
      {"an annotation", L{Annotation{0, 0}}, raw},
      {"an annotation without a file", L{Annotation{0, 1}}, std::unexpected(std::string("annotation has no file"))},
      {"past the annotations", L{Annotation{0, 2}}, std::unexpected(std::string("annotation not found"))},
      {"no such page", L{Annotation{1, 0}}, std::unexpected(std::string("page not found"))},
  };
  for (const Case& c : cases) {
    auto got = read(c.locator);
    if (c.expected) {
      ASSERT_TRUE(got) << c.what << ": " << got.error();
      EXPECT_EQ(text(*got), *c.expected) << c.what;
    } else {
      ASSERT_FALSE(got) << c.what;
      EXPECT_EQ(got.error(), c.expected.error()) << c.what;
    }
  }
}

TEST(ReadAttachment, MissingNameTrees) {
  auto no_names = test::bytes_of(test::simple_document(1).build());
  EXPECT_EQ(render::read_attachment(no_names, std::nullopt, {Named{"a"}}).error(), "no /Names");
  auto no_files = test::bytes_of(test::simple_document(1, "/Names << /Dests << >> >>").build());
  EXPECT_EQ(render::read_attachment(no_files, std::nullopt, {Named{"a"}}).error(), "no /EmbeddedFiles");
  auto not_pdf = render::read_attachment(test::bytes_of("not a pdf"), std::nullopt, {Named{"a"}});
  ASSERT_FALSE(not_pdf);
  EXPECT_FALSE(not_pdf.error().empty());
}

}  // namespace
