#include <gtest/gtest.h>

#include <imgui.h>

#include "ui/shell/ui_scale.hpp"

namespace quill::ui::shell {
namespace {

TEST(UiScale, ParsesAutoAndPercentages) {
  for (const char* text : {"auto", "AUTO", "  Auto \t"}) EXPECT_FALSE(UiScale::parse(text)->factor) << text;
  for (const char* text : {"150", "150%", "150 %%"}) EXPECT_EQ(UiScale::parse(text)->factor, 1.5f) << text;
  EXPECT_EQ(UiScale::parse("50")->factor, 0.5f);
  EXPECT_EQ(UiScale::parse("300")->factor, 3.0f);
  EXPECT_EQ(UiScale::parse("49.999999")->factor, 0.5f);  // compared as a 32-bit float
  for (const char* text : {"49", "301", "inf", "NaN", "1e999"})
    EXPECT_EQ(UiScale::parse(text).error(), "ui-scale must be between 50% and 300%") << text;
  EXPECT_EQ(UiScale::parse("autox").error(), "ui-scale must be auto or a percentage, not autox");
  EXPECT_EQ(UiScale::parse(" abc ").error(), "ui-scale must be auto or a percentage, not abc");
  EXPECT_EQ(UiScale::parse("").error(), "ui-scale must be auto or a percentage, not ");
}

TEST(UiScale, ZoomIsAppliedOnceAndFromTheUnscaledStyle) {
  EXPECT_EQ(ui_zoom_for(std::nullopt, 2.0f), 1.0f);
  EXPECT_EQ(ui_zoom_for(1.5f, 2.0f), 0.75f);
  ImGuiContext* context = ImGui::CreateContext();
  ImGui::SetCurrentContext(context);
  const float padding = ImGui::GetStyle().WindowPadding.x;
  UiZoomState state;
  EXPECT_TRUE(apply_ui_zoom(context, 2.0f, state));
  EXPECT_FALSE(apply_ui_zoom(context, 2.0f, state));  // the same zoom changes nothing
  EXPECT_EQ(ImGui::GetStyle().WindowPadding.x, padding * 2);
  EXPECT_TRUE(apply_ui_zoom(context, 1.5f, state));
  EXPECT_EQ(ImGui::GetStyle().WindowPadding.x, padding * 1.5f);  // not 3x
  EXPECT_EQ(ImGui::GetIO().FontGlobalScale, 1.5f);
  state.restyled(*state.base_style);
  EXPECT_TRUE(apply_ui_zoom(context, 1.5f, state));  // a rebuilt look gets the zoom again
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace quill::ui::shell
