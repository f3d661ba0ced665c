#include "render/transitions.hpp"

#include <gtest/gtest.h>

#include "inspect_fixture.hpp"

using namespace quill;

namespace {

std::vector<render::PageTransition> transitions(const std::string& page_extra) {
  return test::structure_of(test::simple_document(1, "", page_extra).build()).transitions;
}

TEST(Transitions, DurationAloneAndTransitionDictionaries) {
  using S = render::TransitionStyle;
  const auto alone = transitions("/Dur 5");
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].duration, 5.0f);
  EXPECT_EQ(alone[0].style, S::None);
  EXPECT_EQ(alone[0].direction, 0);
  EXPECT_EQ(alone[0].transition_duration, 1.0f);
  EXPECT_TRUE(alone[0].horizontal && alone[0].inward && !alone[0].opaque);

  EXPECT_TRUE(transitions("/Dur -1").empty());
  EXPECT_TRUE(transitions("").empty());

  const auto wipe = transitions("/Trans << /S /Wipe /Di 45 >>");
  ASSERT_EQ(wipe.size(), 1u);
  EXPECT_EQ(wipe[0].style, S::Wipe);
  EXPECT_EQ(wipe[0].direction, 0);
  EXPECT_EQ(wipe[0].duration, std::nullopt);

  const auto none = transitions("/Trans << /Di /None /SS 0 >>");
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].style, S::R);
  EXPECT_EQ(none[0].direction, std::nullopt);
  EXPECT_EQ(none[0].scale, 1.0f);

  const auto full = transitions("/Dur 2.5 /Trans << /S /Fly /D 0.5 /Dm /V /M /O /Di 315 /SS 0.25 /B true >>");
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0].style, S::Fly);
  EXPECT_EQ(full[0].duration, 2.5f);
  EXPECT_EQ(full[0].transition_duration, 0.5f);
  EXPECT_FALSE(full[0].horizontal);
  EXPECT_FALSE(full[0].inward);
  EXPECT_EQ(full[0].direction, 315);
  EXPECT_EQ(full[0].scale, 0.25f);
  EXPECT_TRUE(full[0].opaque);

  EXPECT_EQ(transitions("/Trans << /S /Sparkle >>")[0].style, S::R);
}

}  // namespace
