#include "annot/smooth_ink.hpp"

#include <gtest/gtest.h>

using namespace quill::annot;

TEST(SmoothInk, FewerThanTwoPointsGiveNoSegment) {
  EXPECT_TRUE(smooth_ink_points({}).empty());
  EXPECT_TRUE(smooth_ink_points({{3, 4}}).empty());
}

TEST(SmoothInk, TwoPointsGiveTheStraightThirds) {
  // Both ends clamped: each control moves a sixth of the segment from its end.
  EXPECT_EQ(smooth_ink_points({{0, 0}, {6, 12}}), (std::vector<InkSegment>{{{1, 2}, {5, 10}, {6, 12}}}));
}

TEST(SmoothInk, InnerPointsUseTheirNeighbours) {
  const std::vector<InkSegment> segments = smooth_ink_points({{0, 0}, {6, 0}, {6, 6}, {12, 6}});
  ASSERT_EQ(segments.size(), 3u);
  // First: P-1 = P0; second control uses P2 - P0 = (6, 6).
  EXPECT_EQ(segments[0], (InkSegment{{1, 0}, {5, -1}, {6, 0}}));
  // Middle: (P2 - P0)/6 = (1, 1) and (P3 - P1)/6 = (1, 1).
  EXPECT_EQ(segments[1], (InkSegment{{7, 1}, {5, 5}, {6, 6}}));
  // Last: P4 = P3.
  EXPECT_EQ(segments[2], (InkSegment{{7, 7}, {11, 6}, {12, 6}}));
}
