// Painted paths and shadings under marks.

#include <gtest/gtest.h>

#include <content/parse.hpp>

#include "redact/path_clip.hpp"
#include "redact_fixture.hpp"

using namespace redact_test;

namespace {

std::vector<std::string> operators(const std::string& text) {
  std::vector<std::string> out;
  for (const auto& operation : content::parse(text).operations) out.push_back(operation.op);
  return out;
}

const std::vector<std::string> clip_ops = {"m", "l", "l", "l", "h", "m", "l", "l", "l", "h", "W*", "n"};

std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace

TEST(PathsUnderMarks, PartlyCoveredPathIsPaintedThroughAClip) {
  auto doc = cos::Document::new_empty();
  const auto run = rewrite(doc, {"0 0 100 100 re f"}, {}, {{10, 10, 20, 20}});
  EXPECT_EQ(run.report.paths_clipped, 1u);
  EXPECT_EQ(operators(piece_text(run)), concat({{"q"}, clip_ops, {"re", "f", "Q"}}));
  const auto parsed = content::parse(piece_text(run)).operations;
  EXPECT_EQ(parsed[1].operands[0].as_integer(), -10);
  EXPECT_EQ(parsed[3].operands[1].as_integer(), 110);
  EXPECT_EQ(parsed[6].operands[0].as_integer(), 10);
  EXPECT_EQ(parsed[8].operands[1].as_integer(), 20);
}

TEST(PathsUnderMarks, PathInsideAMarkIsRemoved) {
  auto doc = cos::Document::new_empty();
  const auto run = rewrite(doc, {"0 0 100 100 re f 1 0 0 RG"}, {}, {{-5, -5, 100.005, 100.005}});
  EXPECT_EQ(run.report.paths_removed, 1u);
  EXPECT_EQ(operators(piece_text(run)), (std::vector<std::string>{"RG"}));
}

TEST(PathsUnderMarks, ClipsKeepTheirEffect) {
  auto doc = cos::Document::new_empty();
  const Rect cover{-5, -5, 105, 105};
  // A clip only: never judged.
  const auto clip_only = rewrite(doc, {"0 0 100 100 re W n"}, {}, {cover});
  EXPECT_EQ(piece_text(clip_only), "<unchanged>");
  // Clipping and painting, half under a mark: painted through the clip,
  // then the clip is set again for what follows.
  const auto half = rewrite(doc, {"0 0 100 100 re W f"}, {}, {{50, -5, 105, 105}});
  EXPECT_EQ(operators(piece_text(half)), concat({{"q"}, clip_ops, {"re", "f", "Q", "re", "W", "n"}}));
  // Wholly inside: the path still clips but paints nothing.
  const auto inside = rewrite(doc, {"0 0 100 100 re W f"}, {}, {cover});
  EXPECT_EQ(operators(piece_text(inside)), (std::vector<std::string>{"re", "W", "n"}));
}

TEST(PathsUnderMarks, SingularMatrixRemovesAPartlyCoveredPath) {
  auto doc = cos::Document::new_empty();
  const auto run = rewrite(doc, {"1 1 1 1 0 0 cm 0 0 m 100 100 l S"}, {}, {{50, 50, 300, 300}});
  EXPECT_EQ(run.report.paths_clipped, 1u);
  EXPECT_EQ(operators(piece_text(run)), (std::vector<std::string>{"cm"}));
  EXPECT_FALSE(redact::clip_outside_marks(std::vector<Rect>{{0, 0, 1, 1}}, {1, 1, 1, 1, 0, 0}, {0, 0, 1, 1}));
}

TEST(PathsUnderMarks, EdgeContactKeepsThePath) {
  auto doc = cos::Document::new_empty();
  EXPECT_EQ(piece_text(rewrite(doc, {"0 0 100 100 re f"}, {}, {{100, 0, 200, 100}})), "<unchanged>");
}

TEST(PathsUnderMarks, ShadingIsAlwaysWrapped) {
  auto doc = cos::Document::new_empty();
  Options sanitise;
  sanitise.hidden_text = true;
  EXPECT_EQ(operators(piece_text(rewrite(doc, {"/S0 sh"}, {}, {}, sanitise))),
            (std::vector<std::string>{"q", "sh", "Q"}));
  EXPECT_EQ(operators(piece_text(rewrite(doc, {"/S0 sh"}, {}, {{0, 0, 10, 10}}))),
            concat({{"q"}, clip_ops, {"sh", "Q"}}));
  Options dry;
  dry.dry_run = true;
  EXPECT_EQ(piece_text(rewrite(doc, {"/S0 sh"}, {}, {{0, 0, 10, 10}}, dry)), "<unchanged>");
}

TEST(PathsUnderMarks, SubpathsInsideAMarkLeaveTheFile) {
  auto doc = cos::Document::new_empty();
  // Two squares in one path; the mark covers the second. Its coordinates
  // must not stay in the content behind the clip.
  const auto run = rewrite(doc, {"0 0 m 10 0 l 10 10 l h 200 200 m 217 200 l 217 213 l h f"}, {},
                           {{190, 190, 230, 230}});
  EXPECT_EQ(run.report.paths_clipped, 1u);
  const std::string out = piece_text(run);
  EXPECT_EQ(out.find("217"), std::string::npos) << out;
  EXPECT_EQ(out.find("213"), std::string::npos) << out;
  EXPECT_NE(out.find("10 10 l"), std::string::npos) << out;

  // Two adjacent marks that together cover a path which neither covers
  // alone: every subpath lies inside one of them, so the path goes.
  const auto split = rewrite(doc, {"0 0 m 10 0 l 10 10 l h 20 0 m 30 0 l 30 10 l h f"}, {},
                             {{-1, -1, 15, 11}, {15, -1, 31, 11}});
  EXPECT_EQ(split.report.paths_removed, 1u);
  EXPECT_EQ(operators(piece_text(split)), std::vector<std::string>{});
}

TEST(PathsUnderMarks, DryRunCountsPathsInsideAMark) {
  auto doc = cos::Document::new_empty();
  Options dry;
  dry.dry_run = true;
  EXPECT_EQ(rewrite(doc, {"0 0 100 100 re f"}, {}, {{-5, -5, 105, 105}}, dry).result.found, 1u);
  EXPECT_EQ(rewrite(doc, {"0 0 100 100 re n"}, {}, {{-5, -5, 105, 105}}, dry).result.found, 0u);
  EXPECT_EQ(rewrite(doc, {"0 0 100 100 re f"}, {}, {{10, 10, 20, 20}}, dry).result.found, 0u);
}

TEST(PathsUnderMarks, APathBuiltInOnePieceAndPaintedInTheNext) {
  auto doc = cos::Document::new_empty();
  const auto run = rewrite(doc, {"0 0 100 100 re", "f 1 0 0 RG"}, {}, {{-5, -5, 105, 105}});
  EXPECT_EQ(run.report.paths_removed, 1u);
  ASSERT_TRUE(run.result.pieces[0]);
  EXPECT_EQ(*run.result.pieces[0], "");
  EXPECT_EQ(operators(piece_text(run, 1)), (std::vector<std::string>{"RG"}));
  // Untouched, both pieces keep their bytes.
  const auto far = rewrite(doc, {"0 0 100 100 re", "f"}, {}, {{400, 400, 500, 500}});
  EXPECT_FALSE(far.result.pieces[0]);
  EXPECT_FALSE(far.result.pieces[1]);
}

TEST(PathsUnderMarks, FlatLinesAreJudgedToo) {
  auto doc = cos::Document::new_empty();
  // A rule inside a mark has a flat box that overlaps nothing strictly; it
  // must still go.
  const auto inside = rewrite(doc, {"q 0.45 w 60 35 m 90 35 l S Q"}, {}, {{0, 0, 120, 80}});
  EXPECT_EQ(inside.report.paths_removed, 1u);
  EXPECT_EQ(operators(piece_text(inside)), (std::vector<std::string>{"q", "w", "Q"}));
  // A rule across a mark is clipped; one along the mark's edge is kept.
  const auto across = rewrite(doc, {"0 50 m 300 50 l S"}, {}, {{100, 0, 200, 100}});
  EXPECT_EQ(across.report.paths_clipped, 1u);
  EXPECT_EQ(operators(piece_text(across)), concat({{"q"}, clip_ops, {"m", "l", "S", "Q"}}));
  EXPECT_EQ(piece_text(rewrite(doc, {"0 100 m 300 100 l S"}, {}, {{100, 0, 200, 100}})), "<unchanged>");
}
