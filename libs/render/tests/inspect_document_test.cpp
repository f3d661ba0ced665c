#include "render/inspect_document.hpp"

#include <gtest/gtest.h>

#include "inspect_fixture.hpp"

using namespace quill;

namespace {

render::DocumentInspection inspect(const std::string& pdf, std::optional<std::string> password = std::nullopt) {
  auto report = render::inspect_document(test::bytes_of(pdf), password);
  EXPECT_TRUE(report) << (report ? "" : report.error().message);
  return report ? std::move(*report) : render::DocumentInspection{};
}

TEST(InspectDocument, BasicReportFromTheParser) {
  auto b = test::simple_document(2);
  b.version = "1.5";
  b.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /UserUnit 2 /Rotate 90 >>");
  const std::string pdf = b.build();
  const auto report = inspect(pdf);
  EXPECT_EQ(report.version, "1.5");
  EXPECT_EQ(report.file_size, pdf.size());
  ASSERT_EQ(report.pages.size(), 2u);
  EXPECT_EQ(report.pages[0].label, "1");
  EXPECT_EQ(report.pages[1].label, "2");
  EXPECT_EQ(report.pages[1].view_width, 800);
  EXPECT_EQ(report.pages[1].view_height, 600);
  EXPECT_EQ(report.pages[1].rotation, 90);
  EXPECT_TRUE(report.notes.empty());
}

TEST(InspectDocument, Failures) {
  auto not_pdf = render::inspect_document(test::bytes_of("hello, world"), std::nullopt);
  ASSERT_FALSE(not_pdf);
  EXPECT_EQ(not_pdf.error(), render::InspectError::unreadable("no readable page tree or cross-reference data was found"));

  auto empty = render::inspect_document(test::bytes_of(test::simple_document(0).build()), std::nullopt);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), render::InspectError::unreadable("the document has no pages"));
}

TEST(InspectDocument, EncryptionMupdfCannotHandleIsNamed) {
  struct Case {
    const char* encrypt;
    const char* name;
  };
  const Case cases[] = {
      {"<< /Filter /NotStandard /V 1 /R 2 /O <00> /U <00> /P -4 >>", "UnsupportedAlgorithm"},
      {"<< /Filter /Standard /V 1 /R 2 /P -4 >>", "InvalidEncryption"},
  };
  for (const Case& c : cases) {
    auto b = test::simple_document(1);
    b.add(c.encrypt);
    b.trailer = "/Root 1 0 R /Encrypt 4 0 R /ID [<0102> <0102>]";
    auto report = render::inspect_document(test::bytes_of(b.build()), std::nullopt);
    ASSERT_FALSE(report) << c.encrypt;
    EXPECT_EQ(report.error(), render::InspectError::unsupported_encryption(std::string("encryption not supported: ") +
                                                                           c.name))
        << c.encrypt;
  }
}

TEST(InspectDocument, RepairedFileIsReadThroughTheSecondReaderWithoutANote) {
  auto b = test::simple_document(1);
  b.add("<< /Title (Repaired) >>");
  b.trailer = "/Root 1 0 R /Info 4 0 R";
  std::string pdf = b.build();
  // The table is gone, so our own loader has to rebuild it.
  const auto table = pdf.find("xref\n");
  pdf.replace(table, 4, "xxxx");
  {
    auto loaded = cos::Document::load(test::bytes_of(pdf).buffer(), cos::SecuritySource::none());
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->warnings->empty());
  }
  const auto report = inspect(pdf);
  EXPECT_EQ(report.title, "Repaired");
  EXPECT_TRUE(report.notes.empty());
}

TEST(InspectDocument, ObjectOurReaderCannotLoadFallsBackToMupdf) {
  auto b = test::simple_document(1);
  b.add("<< /Title 5 0 R >>");
  b.add("(Found by MuPDF)");
  b.trailer = "/Root 1 0 R /Info 4 0 R";
  std::string pdf = b.build();
  // Object 5 loses its header: our reader finds no object there, MuPDF
  // repairs the file and reads it.
  pdf.replace(pdf.find("5 0 obj"), 7, "5 0 xxx");
  const auto report = inspect(pdf);
  EXPECT_TRUE(report.notes.empty());
  EXPECT_EQ(report.pages.size(), 1u);
}

}  // namespace
