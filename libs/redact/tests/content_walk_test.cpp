// The walk itself: pieces, comments across pieces, graphics state, the
// optional-content and marked-content passes.

#include <gtest/gtest.h>

#include <content/parse.hpp>

#include "redact_fixture.hpp"

using namespace redact_test;

TEST(ContentWalk, NothingUnderTheMarksLeavesEveryPieceAlone) {
  auto doc = cos::Document::new_empty();
  const auto run = rewrite(doc, {"BT /F1 12 Tf 100 700 Td (far) Tj ET", "0 0 10 10 re f"}, {}, {{400, 400, 500, 500}});
  ASSERT_EQ(run.result.pieces.size(), 2u);
  EXPECT_FALSE(run.result.pieces[0]);
  EXPECT_FALSE(run.result.pieces[1]);
  EXPECT_EQ(run.report.glyphs_removed + run.report.paths_clipped + run.report.paths_removed, 0u);
}

TEST(ContentWalk, ShadingIsRewrittenEvenFarFromTheMarks) {
  auto doc = cos::Document::new_empty();
  const auto run = rewrite(doc, {"q /Sh1 sh Q", "0 0 10 10 re f"}, {}, {{400, 400, 500, 500}});
  EXPECT_TRUE(run.result.pieces[0]);
  EXPECT_FALSE(run.result.pieces[1]);
}

TEST(ContentWalk, CommentsRunningAcrossPiecesStayComments) {
  auto doc = cos::Document::new_empty();
  const Rect mark{90, 690, 200, 720};
  // The first piece opens a comment that the second piece's start continues.
  const cos::Bytes first = "BT /F1 12 Tf 100 700 Td (x) Tj ET %open";
  const cos::Bytes second = "comment\n0 0 1 1 re f";
  const auto only_first = rewrite(doc, {first, second}, {}, {mark});
  ASSERT_TRUE(only_first.result.pieces[0]);
  EXPECT_TRUE(only_first.result.pieces[0]->ends_with("%"));
  EXPECT_FALSE(only_first.result.pieces[1]);

  const auto only_second = rewrite(doc, {"0 0 1 1 re f %open", "comment\nBT /F1 12 Tf 100 700 Td (x) Tj ET"}, {}, {mark});
  EXPECT_FALSE(only_second.result.pieces[0]);
  ASSERT_TRUE(only_second.result.pieces[1]);
  EXPECT_TRUE(only_second.result.pieces[1]->starts_with("\n"));
}

TEST(ContentWalk, AnOperationSplitAcrossPiecesIsWrittenOnceInTheLast) {
  auto doc = cos::Document::new_empty();
  const auto run = rewrite(doc, {"BT /F1 12 Tf 100 700", "Td (x) Tj ET"}, {}, {{400, 400, 500, 500}});
  ASSERT_TRUE(run.result.pieces[0]);
  ASSERT_TRUE(run.result.pieces[1]);
  EXPECT_EQ(content::parse(*run.result.pieces[0]).operations.size(), 2u);  // BT, Tf
  const auto second = content::parse(*run.result.pieces[1]).operations;
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[0].op, "Td");
}

TEST(ContentWalk, StateChangesFollowTheGraphicsStack) {
  auto doc = cos::Document::new_empty();
  const Rect mark{190, 690, 260, 720};
  // cm inside q..Q is undone: the text lands at 200 only with the outer cm.
  EXPECT_EQ(rewrite(doc, {"1 0 0 1 100 0 cm q 1 0 0 1 300 0 cm Q BT /F1 12 Tf 100 700 Td (x) Tj ET"}, {}, {mark})
                .report.glyphs_removed,
            1u);
  // A stray Q at the start changes nothing and stays.
  const auto stray = rewrite(doc, {"Q BT /F1 12 Tf 200 700 Td (x) Tj ET"}, {}, {mark});
  EXPECT_EQ(stray.report.glyphs_removed, 1u);
  EXPECT_EQ(content::parse(piece_text(stray)).operations.front().op, "Q");
  // TD sets the leading; T* then moves down by it.
  EXPECT_EQ(rewrite(doc, {"BT /F1 12 Tf 200 750 TD 0 -50 TD T* (x) Tj ET"}, {}, {{190, 640, 260, 670}})
                .report.glyphs_removed,
            1u);
  // Operands of the wrong kind keep the state: the matrix stays identity.
  EXPECT_EQ(rewrite(doc, {"/x 0 0 1 1 cm BT /F1 12 Tf 200 700 Td (x) Tj ET"}, {}, {mark}).report.glyphs_removed, 1u);
  // Tz 50 halves the advance: the second glyph moves into the mark only at
  // full width.
  EXPECT_EQ(rewrite(doc, {"BT /F1 100 Tf 50 Tz 100 700 Td (MM) Tj ET"}, {}, {{190, 690, 260, 720}})
                .report.glyphs_removed,
            0u);
}

TEST(ContentWalk, HiddenOptionalContentGoesWithItsNestedSections) {
  auto doc = cos::Document::new_empty();
  cos::Dictionary ocg;
  ocg.set("Type", cos::Object::new_name("OCG"));
  const auto group = doc.add_object(cos::Object(ocg));
  cos::Dictionary properties;
  properties.set("oc1", cos::Object::reference(group));
  cos::Dictionary resources;
  resources.set("Properties", cos::Object(properties));
  Options options;
  options.remove_hidden_content = true;
  options.hidden_groups = {{group, 0}};
  const auto run = rewrite(doc,
                           {"/OC /oc1 BDC /Span BMC 0 0 1 1 re f EMC EMC 5 5 1 1 re f", "BT /F1 12 Tf (kept) Tj ET"},
                           resources, {}, options);
  EXPECT_EQ(run.hidden, 1u);
  ASSERT_TRUE(run.result.pieces[0]);
  ASSERT_TRUE(run.result.pieces[1]);
  const auto first = content::parse(*run.result.pieces[0]).operations;
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].op, "re");
  EXPECT_EQ(first[0].operands[0].as_integer(), 5);
  // Without the option nothing is hidden.
  EXPECT_FALSE(rewrite(doc, {"/OC /oc1 BDC 0 0 1 1 re f EMC"}, resources, {}).result.pieces[0]);
}

TEST(ContentWalk, AlternateTextAroundChangedContentIsDropped) {
  auto doc = cos::Document::new_empty();
  auto resources = dict_of(doc, "<< /Properties << /P0 << /MCID 3 /ActualText (SECRET) /Alt (x) >> >> >>");
  const Rect mark{90, 690, 130, 720};
  const auto run = rewrite(doc,
                           {"/Span <</MCID 1 /ActualText (SECRET-4711)>> BDC BT /F1 12 Tf 100 700 Td (SE) Tj ET EMC "
                            "/Span /P0 BDC BT /F1 12 Tf 100 700 Td (SE) Tj ET EMC"},
                           resources, {mark});
  EXPECT_EQ(run.report.alternates_cleared, 2u);
  const std::string out = piece_text(run);
  EXPECT_EQ(out.find("SECRET"), std::string::npos);
  EXPECT_NE(out.find("/MCID 1"), std::string::npos);
  EXPECT_NE(out.find("/MCID 3"), std::string::npos);
  // A section around a path that is only clipped keeps its text: every
  // parsed operation is still there.
  const auto clipped = rewrite(doc, {"/Span <</MCID 1 /ActualText (keep)>> BDC 0 0 200 800 re f EMC"}, {}, {mark});
  EXPECT_EQ(clipped.report.alternates_cleared, 0u);
  EXPECT_NE(piece_text(clipped).find("(keep)"), std::string::npos);
}

TEST(ContentWalk, SameInputGivesTheSameBytes) {
  auto doc = cos::Document::new_empty();
  const std::vector<cos::Bytes> pieces = {
      "/Span <</MCID 1 /ActualText (A)>> BDC BT /F1 12 Tf 100 700 Td (Hello) Tj ET EMC q /Sh sh Q 0 0 300 300 re f"};
  const auto a = rewrite(doc, pieces, {}, {{95, 690, 120, 720}, {10, 10, 20, 20}});
  const auto b = rewrite(doc, pieces, {}, {{95, 690, 120, 720}, {10, 10, 20, 20}});
  EXPECT_EQ(piece_text(a), piece_text(b));
}
