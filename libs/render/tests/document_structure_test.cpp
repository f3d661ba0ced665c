#include "render/document_structure.hpp"

#include <gtest/gtest.h>

#include "inspect_fixture.hpp"

using namespace quill;

namespace {

TEST(DocumentStructure, WithoutACatalogOnlyInformationIsRead) {
  test::PdfBuilder b;
  b.add("<< /Title (Lonely) /Extra (x) >>");
  b.trailer = "/Info 1 0 R";
  // Our own reader refuses a file without a catalog; MuPDF reads it.
  const auto report = test::structure_of(b.build(), test::Reader::Mupdf);
  EXPECT_EQ(report.title, "Lonely");
  EXPECT_EQ(report.custom_info.size(), 1u);
  EXPECT_FALSE(report.encrypted);
  EXPECT_TRUE(report.notes.empty());
  EXPECT_TRUE(report.outline.empty() && report.annotations.empty() && report.fonts.empty());
}

TEST(DocumentStructure, InformationFlagsAndScripts) {
  auto b = test::simple_document(1, "/MarkInfo << /Marked true >> /OpenAction [3 0 R /Fit]");
  b.add(test::stream_object("/Title (  ) /Author <FEFF00C9> /Producer /Maker /Custom 7", "info as a stream"));  // 4
  b.trailer = "/Root 1 0 R /Info 4 0 R";
  const auto report = test::structure_of(b.build());
  EXPECT_EQ(report.title, std::nullopt);
  EXPECT_EQ(report.author, "\xC3\x89");
  EXPECT_EQ(report.producer, "Maker");
  EXPECT_TRUE(report.custom_info.empty());
  EXPECT_TRUE(report.marked);
  EXPECT_FALSE(report.has_javascript) << "an open action that is a destination";

  const auto script = test::structure_of(
      test::simple_document(1, "/OpenAction << /S /JavaScript /JS (1) >>").build());
  EXPECT_TRUE(script.has_javascript);
  const auto named = test::structure_of(test::simple_document(1, "/Names << /JavaScript << >> >>").build());
  EXPECT_TRUE(named.has_javascript);
}

TEST(DocumentStructure, BothReadersGiveTheSameReport) {
  auto b = test::simple_document(2, "/PageLabels << /Nums [0 << /S /r >>] >> /Outlines 6 0 R");
  b.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [8 0 R] >>");
  b.add("<< /Title (Same) /Custom (c) >>");                                           // 5
  b.add("<< /First 7 0 R >>");                                                       // 6
  b.add("<< /Title (Mark) /Dest [4 0 R /Fit] >>");                                   // 7
  b.add("<< /Subtype /Text /Rect [1 2 3 4] /Contents (note) /C [0.1 0.2 0.3] >>");  // 8
  b.trailer = "/Root 1 0 R /Info 5 0 R";
  const std::string pdf = b.build();
  const auto own = test::structure_of(pdf, test::Reader::Own);
  const auto mupdf = test::structure_of(pdf, test::Reader::Mupdf);
  EXPECT_EQ(own.title, mupdf.title);
  EXPECT_EQ(own.custom_info, mupdf.custom_info);
  EXPECT_EQ(own.pages[1].label, "ii");
  EXPECT_EQ(mupdf.pages[1].label, "ii");
  ASSERT_EQ(own.outline.size(), 1u);
  ASSERT_EQ(mupdf.outline.size(), 1u);
  EXPECT_EQ(own.outline[0].destination, mupdf.outline[0].destination);
  ASSERT_EQ(own.annotations.size(), 1u);
  ASSERT_EQ(mupdf.annotations.size(), 1u);
  EXPECT_EQ(own.annotations[0].color, mupdf.annotations[0].color) << "reals in single precision both ways";
  EXPECT_EQ(own.annotations[0].contents, mupdf.annotations[0].contents);
  EXPECT_EQ(own.annotations[0].color, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
}

}  // namespace
