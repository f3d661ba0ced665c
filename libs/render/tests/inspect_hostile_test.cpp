// Hostile structures: the inspection finishes with its notices, flags and
// partial results, and never crashes.
#include <gtest/gtest.h>

#include "inspect_fixture.hpp"
#include "render/inspect_document.hpp"

using namespace quill;

namespace {

render::DocumentInspection inspect(const std::string& pdf) {
  auto report = render::inspect_document(test::bytes_of(pdf), std::nullopt);
  EXPECT_TRUE(report) << (report ? "" : report.error().message);
  return report ? std::move(*report) : render::DocumentInspection{};
}

TEST(InspectHostile, CyclesInThePageTreeNameTreesAndOutline) {
  test::PdfBuilder b;
  b.add("<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R /Names << /Dests 8 0 R /EmbeddedFiles 9 0 R >> >>");
  b.add("<< /Type /Pages /Kids [3 0 R 4 0 R 2 0 R] /Count 2 >>");  // lists itself
  b.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.add("<< /Type /Pages /Kids [3 0 R 2 0 R] /Parent 2 0 R >>");   // back to the root and to a page seen
  b.add("<< /First 6 0 R >>");
  b.add("<< /Title (A) /Next 7 0 R /First 6 0 R >>");              // its own first child
  b.add("<< /Title (B) /Next 6 0 R >>");                           // back to A
  b.add("<< /Names [(x) [3 0 R /Fit]] /Kids [8 0 R] >>");
  b.add("<< /Names [(f) << /EF << /F 10 0 R >> >>] /Kids [9 0 R] >>");
  b.add(test::stream_object("", "data"));
  const auto report = inspect(b.build());
  EXPECT_EQ(report.outline.size(), 2u);
  EXPECT_EQ(report.attachments.size(), 1u);
  EXPECT_EQ(report.attachments[0].size, 4);
}

TEST(InspectHostile, LimitsGiveTheirNoticesAndFlags) {
  // 300,000 page-label ranges.
  std::string nums = "<< /Nums [";
  for (int i = 0; i < 300000; ++i) nums += std::to_string(i) + " 4 0 R ";
  nums += "] >>";
  auto labels = test::simple_document(1, "/PageLabels 5 0 R");
  labels.add("<< /S /r >>");
  labels.add(nums);
  const auto labelled = inspect(labels.build());
  EXPECT_EQ(labelled.notes, (std::vector<std::string>{
                                "Page labels were skipped: the number tree has too many entries; using physical page "
                                "numbers."}));
  EXPECT_EQ(labelled.pages[0].label, "1");

  // 10,001 bookmarks.
  auto outline = test::simple_document(1, "/Outlines 4 0 R");
  outline.add("<< /First 5 0 R >>");
  for (int i = 0; i < 10001; ++i) {
    outline.add("<< /Title (b) /Dest [3 0 R /Fit]" + (i < 10000 ? " /Next " + std::to_string(6 + i) + " 0 R" : std::string()) +
                " >>");
  }
  const auto cut = inspect(outline.build());
  EXPECT_TRUE(cut.outline_truncated);
  EXPECT_EQ(cut.outline.size(), 10000u);

  // A field tree 40 levels deep.
  auto fields = test::simple_document(1, "/AcroForm << /Fields [4 0 R] >>");
  for (int i = 0; i < 40; ++i) {
    fields.add("<< /T (l) /FT /Tx" + (i < 39 ? " /Kids [" + std::to_string(5 + i) + " 0 R]" : std::string()) + " >>");
  }
  EXPECT_TRUE(inspect(fields.build()).fields.empty());
}

TEST(InspectHostile, NestingBeyondTheConversionLimit) {
  // An annotation holding 200 nested arrays: neither reading converts it,
  // so it is missing; the rest of the page is read.
  std::string deep = "0";
  for (int i = 0; i < 200; ++i) deep = "[" + deep + "]";
  auto b = test::simple_document(1);
  b.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>");
  b.add("<< /Subtype /Square /Deep " + deep + " >>");
  b.add("<< /Subtype /Circle /Rect [0 0 1 1] >>");
  b.add("<< /Title (Kept) >>");
  b.trailer = "/Root 1 0 R /Info 6 0 R";
  const auto report = inspect(b.build());
  ASSERT_EQ(report.annotations.size(), 1u);
  EXPECT_EQ(report.annotations[0].subtype, "Circle");
  EXPECT_EQ(report.title, "Kept");
  EXPECT_TRUE(report.notes.empty());
}

TEST(InspectHostile, BrokenFilesDoNotCrash) {
  const std::string whole = test::simple_document(2, "/Outlines 5 0 R").build();
  // Every prefix length class of a cut-off file, and bytes flipped.
  for (std::size_t length : {std::size_t{0}, std::size_t{9}, whole.size() / 3, whole.size() / 2, whole.size() - 10}) {
    (void)render::inspect_document(test::bytes_of(whole.substr(0, length)), std::nullopt);
  }
  std::string flipped = whole;
  for (std::size_t i = 20; i < flipped.size(); i += 37) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  (void)render::inspect_document(test::bytes_of(flipped), std::nullopt);
}

}  // namespace
