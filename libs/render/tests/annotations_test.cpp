#include "render/annotations.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "inspect_fixture.hpp"

using namespace quill;

namespace {

// One page (object 3) whose /Annots lists the given annotations; further
// objects follow them.
render::DocumentInspection with_annotations(const std::vector<std::string>& annotations,
                                            const std::vector<std::string>& more = {}) {
  auto b = test::simple_document(1);
  std::string annots;
  const int first = b.next();
  for (std::size_t i = 0; i < annotations.size(); ++i) annots += std::to_string(first + static_cast<int>(i)) + " 0 R ";
  for (const auto& a : annotations) b.add(a);
  for (const auto& o : more) b.add(o);
  b.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>");
  return test::structure_of(b.build());
}

render::AnnotationEntry single(const std::string& annotation) {
  const auto report = with_annotations({annotation});
  EXPECT_EQ(report.annotations.size(), 1u) << annotation;
  return report.annotations.empty() ? render::AnnotationEntry{} : report.annotations[0];
}

TEST(Annotations, LeftOutSubtypesLinksAndPositions) {
  const auto report = with_annotations({"<< /Subtype /Popup >>", "<< /Subtype /Text /Rect [1 2 3 4] >>",
                                        "<< /Subtype /Link /Rect [0 0 1 1] /Dest [3 0 R /Fit] >>",
                                        "<< /Subtype /Widget /FT /Tx /T (f) >>", "<< /Rect [0 0 1 1] >>"});
  ASSERT_EQ(report.annotations.size(), 1u);
  EXPECT_EQ(report.annotations[0].subtype, "Text");
  EXPECT_EQ(report.annotations[0].index, 1u);
  EXPECT_EQ(report.annotations[0].rect, (std::array<float, 4>{1, 2, 3, 4}));
  ASSERT_EQ(report.links.size(), 1u);
  EXPECT_EQ(report.links[0].index, 2u);
}

TEST(Annotations, SortedTopFirstOnEachPage) {
  auto b = test::simple_document(2);
  b.add("<< /Subtype /Square /Rect [0 0 10 100] /NM (low) >>");  // 5
  b.add("<< /Subtype /Square /Rect [0 0 10 700] /NM (high) >>");  // 6
  b.add("<< /Subtype /Square /Rect [0 0 10 500] /NM (second) >>");  // 7
  b.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [7 0 R] >>");
  b.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R] >>");
  const auto report = test::structure_of(b.build());
  ASSERT_EQ(report.annotations.size(), 3u);
  EXPECT_EQ(report.annotations[0].name, "second");
  EXPECT_EQ(report.annotations[1].name, "high");
  EXPECT_EQ(report.annotations[2].name, "low");

  std::vector<render::AnnotationEntry> nan_first(3);
  nan_first[0].rect[3] = -0.0f;
  nan_first[1].rect[3] = std::numeric_limits<float>::quiet_NaN();
  nan_first[2].rect[3] = 0.0f;
  render::sort_annotations(nan_first);
  EXPECT_TRUE(std::isnan(nan_first[0].rect[3]));  // positive NaN above every number
  EXPECT_FALSE(std::signbit(nan_first[1].rect[3]));  // +0 above -0
}

TEST(Annotations, ColoursQuadsVerticesAndTexts) {
  using C = std::array<float, 3>;
  EXPECT_EQ(single("<< /Subtype /FreeText /C [1 0 0] /DA (0 0 1 rg /Helv 12 Tf) >>").color, (C{0, 0, 1}));
  EXPECT_EQ(single("<< /Subtype /FreeText /C [1 0 0] /DA (rg 0 0 1) >>").color, (C{1, 0, 0}));
  EXPECT_EQ(single("<< /Subtype /FreeText /DA (/Helv 12 Tf .5 x 1 rg) >>").color, (C{0.5f, 0, 1}));
  EXPECT_EQ(single("<< /Subtype /Square /C [1 0] >>").color, std::nullopt);
  EXPECT_EQ(single("<< /Subtype /Square /C [1 /x 0.5] >>").color, (C{1, 0, 0.5f}));

  EXPECT_EQ(single("<< /Subtype /Highlight /QuadPoints [1 2 3 4 5 6 7 8 9 10 11 12] >>").quad_points.size(), 1u);
  EXPECT_EQ(single("<< /Subtype /Line /L [0 0 100 100 5] >>").vertices.size(), 2u);
  EXPECT_TRUE(single("<< /Subtype /Line /L [0 0 100] >>").vertices.empty());
  EXPECT_EQ(single("<< /Subtype /Polygon /Vertices [0 0 1 1 2 2 3] >>").vertices.size(), 3u);

  const auto text = single(
      "<< /Subtype /Text /Contents (a\\r\\nb\\rc) /T (Ann) /M (D:20240131094500Z) /NM (n1) /State (Accepted) "
      "/F 132 /IT /Note >>");
  EXPECT_EQ(text.contents, "a\nb\nc");
  EXPECT_EQ(text.author, "Ann");
  EXPECT_EQ(text.modified, "2024-01-31 09:45");
  EXPECT_EQ(text.name, "n1");
  EXPECT_EQ(text.state, "Accepted");
  EXPECT_TRUE(text.locked);
  EXPECT_EQ(text.intent, "Note");
}

TEST(Annotations, RepliesAndFillAndSignMarkers) {
  const auto report = with_annotations({"<< /Subtype /Text /NM (parent) >>", "<< /Subtype /Text /IRT 4 0 R >>"});
  ASSERT_EQ(report.annotations.size(), 2u);
  EXPECT_EQ(report.annotations[1].in_reply_to, "parent");

  const std::pair<const char*, bool> cases[] = {
      {"<< /Subtype /Stamp /Name /BFCustomSignature >>", false},
      {"<< /Subtype /Stamp /Name /BFCustomSignature /BFPictureImage true >>", true},
      {"<< /Subtype /Stamp /Name /BFCheck >>", true},
      {"<< /Subtype /Stamp /Name /Approved >>", false},
      {"<< /Subtype /Ink /Subj ( Signature ) >>", true},
      {"<< /Subtype /FreeText /IT /FreeTextTypeWriter >>", true},
      {"<< /Subtype /Square /BFFillSign true >>", true},
      {"<< /Subtype /Square >>", false},
  };
  for (const auto& [annotation, expected] : cases) EXPECT_EQ(single(annotation).fill_sign, expected) << annotation;
}

TEST(Attachments, FromAnnotationsAndTheNameTree) {
  const std::string data500(500, 'x');
  auto b = test::simple_document(1, "/Names << /EmbeddedFiles 7 0 R >>");
  b.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>");
  b.add("<< /Subtype /FileAttachment /FS << /Type /Filespec >> >>");                     // 4
  b.add("<< /Subtype /FileAttachment /Contents (note) /FS (plain.txt) >>");              // 5
  b.add(test::stream_object("/Params << /Size 2048 >>", data500));                       // 6
  b.add("<< /Names [(sized) << /EF << /F 6 0 R >> /Desc (d) >> /key 9 0 R] /Kids [8 0 R] >>");  // 7
  b.add("<< /Names [(both) << /UF (u.bin) /EF << /F 6 0 R /UF 9 0 R >> >> (odd)] >>");  // 8
  b.add(test::stream_object("", data500));                                              // 9
  const auto report = test::structure_of(b.build());
  ASSERT_EQ(report.attachments.size(), 5u);
  const auto& a = report.attachments;
  EXPECT_EQ(a[0].name, "attachment");
  EXPECT_EQ(a[0].locator, (render::AttachmentLocator{render::AttachmentLocator::Annotation{0, 0}}));
  EXPECT_EQ(a[0].size, std::nullopt);
  EXPECT_EQ(a[1].name, "note");
  EXPECT_EQ(a[2].name, "sized");
  EXPECT_EQ(a[2].size, 2048);
  EXPECT_EQ(a[2].description, "d");
  EXPECT_EQ(a[2].locator, (render::AttachmentLocator{render::AttachmentLocator::Named{"sized"}}));
  EXPECT_EQ(a[3].name, "");  // a key that is a name
  EXPECT_EQ(a[4].name, "u.bin");
  EXPECT_EQ(a[4].size, 500) << "the size of the /UF stream, which read_attachment returns";
  EXPECT_EQ(report.annotations.size(), 2u);
}

}  // namespace
