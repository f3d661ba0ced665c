#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>

#include "chrome_frames.hpp"
#include "ui/app.hpp"
#include "ui/chrome/commands.hpp"
#include "ui/chrome/theme_menu.hpp"
#include "ui/gfx/colors.hpp"
#include "ui/theme/palette.hpp"
#include "ui/theme/shadows.hpp"
#include "ui/theme/text_styles.hpp"
#include "ui/theme/visuals.hpp"

namespace quill::ui {
namespace {

using theme::Rgba8;

ImU32 style_colour(ImGuiCol index) { return ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[index]); }

TEST(Visuals, PalettesAndStyleFollowTheDarkFlag) {
  testing::HeadlessFrames frames;
  // Nothing stored yet: the light palette.
  EXPECT_EQ(theme::palette().colors[14], (Rgba8{0x1B, 0x63, 0xE0, 0xFF}));
  EXPECT_FALSE(theme::palette().dark);

  theme::apply_visuals(frames.context(), true);
  EXPECT_TRUE(theme::palette().dark);
  EXPECT_EQ(theme::palette().colors[14], (Rgba8{0x4B, 0x8B, 0xF5, 0xFF}));
  EXPECT_EQ(theme::palette().corner_radius, 6);
  EXPECT_EQ(style_colour(ImGuiCol_WindowBg), IM_COL32(0x26, 0x26, 0x2A, 0xFF));
  EXPECT_EQ(style_colour(ImGuiCol_Text), IM_COL32(0xEC, 0xEC, 0xEF, 0xFF));
  // Premultiplied (0, 0, 0, 0x78) stays black at that alpha.
  EXPECT_EQ(style_colour(ImGuiCol_ModalWindowDimBg), IM_COL32(0, 0, 0, 0x78));

  theme::apply_visuals(frames.context(), false);
  EXPECT_FALSE(theme::palette().dark);
  EXPECT_EQ(theme::palette().colors[19], (Rgba8{0, 0, 0, 0x22}));
  const ImGuiStyle& style = ImGui::GetStyle();
  EXPECT_EQ(style_colour(ImGuiCol_WindowBg), IM_COL32(0xFF, 0xFF, 0xFF, 0xFF));
  EXPECT_EQ(style_colour(ImGuiCol_ButtonHovered), IM_COL32(0xF0, 0xF0, 0xF3, 0xFF));
  EXPECT_EQ(style_colour(ImGuiCol_TextSelectedBg), IM_COL32(0xE3, 0xEC, 0xFD, 0xFF));
  // Idle buttons have no background.
  EXPECT_EQ(style.Colors[ImGuiCol_Button].w, 0.0f);
  EXPECT_EQ(style.WindowRounding, 10);
  EXPECT_EQ(style.PopupRounding, 8);
  EXPECT_EQ(style.FrameRounding, 6);
  EXPECT_EQ(style.ItemSpacing.x, 8);
  EXPECT_EQ(style.ItemSpacing.y, 6);
  EXPECT_EQ(style.FramePadding.x, 10);
  EXPECT_EQ(style.FramePadding.y, 5);
  EXPECT_EQ(style.ScrollbarSize, 8);
}

TEST(Visuals, ShadowsLieBehindTheWindowAndReachBelowIt) {
  for (bool dark : {false, true}) {
    testing::HeadlessFrames frames(800, 600);
    theme::apply_visuals(frames.context(), dark);
    frames.frame(-1, -1, false, [] {
      ImGui::SetNextWindowPos(ImVec2(100, 100));
      ImGui::SetNextWindowSize(ImVec2(200, 100));
      ImGui::Begin("floating", nullptr, ImGuiWindowFlags_NoSavedSettings);
      ImGui::TextUnformatted("body");
      theme::window_shadow(ImGui::GetWindowPos(), ImGui::GetWindowSize());
      ImGui::End();
    });
    const ImDrawData* data = ImGui::GetDrawData();
    ASSERT_TRUE(data && data->CmdListsCount == 1);
    const ImDrawList* list = data->CmdLists[0];
    ASSERT_GE(list->CmdBuffer.Size, 2);
    // The first command is the shadow: black only, faint, reaching past the window's bottom.
    const ImDrawCmd& first = list->CmdBuffer[0];
    float lowest = 0;
    int max_alpha = 0;
    for (unsigned i = 0; i < first.ElemCount; ++i) {
      const ImDrawVert& v = list->VtxBuffer[list->IdxBuffer[static_cast<int>(first.IdxOffset + i)] + first.VtxOffset];
      EXPECT_EQ(v.col & 0x00FFFFFFu, 0u);
      max_alpha = std::max<int>(max_alpha, static_cast<int>(v.col >> 24));
      lowest = std::max(lowest, v.pos.y);
    }
    EXPECT_GT(first.ElemCount, 0u);
    EXPECT_GT(lowest, 200 + 8);  // offset 8 down, plus the blur
    EXPECT_LT(lowest, 200 + 8 + 28);
    EXPECT_LE(max_alpha, theme::window_shadow_for(dark).alpha);
    EXPECT_EQ(theme::window_shadow_for(dark).alpha, dark ? 110 : 38);
    EXPECT_EQ(theme::popup_shadow_for(dark).alpha, dark ? 90 : 30);
  }
}

TEST(Visuals, TextStylesAreFontsOfTheAtlasWithTheTextGamma) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  theme::add_text_styles(io.Fonts);
  ASSERT_EQ(io.Fonts->Fonts.Size, 4);
  EXPECT_EQ(theme::text_style_font(theme::TextStyle::Body), io.Fonts->Fonts[0]);  // the default font
  EXPECT_EQ(theme::text_style_font(theme::TextStyle::Button), io.Fonts->Fonts[0]);
  EXPECT_FLOAT_EQ(theme::text_style_font(theme::TextStyle::Body)->FontSize, 13);
  EXPECT_FLOAT_EQ(theme::text_style_font(theme::TextStyle::Small)->FontSize, 11);
  EXPECT_FLOAT_EQ(theme::text_style_font(theme::TextStyle::Heading)->FontSize, 17);
  EXPECT_NE(theme::text_style_font(theme::TextStyle::Monospace), io.Fonts->Fonts[0]);
  // The interface's own marks have glyphs.
  for (ImWchar c : {0x2026, 0x201C, 0x2212, 0x2022})
    EXPECT_NE(io.Fonts->Fonts[0]->FindGlyphNoFallback(c), nullptr) << std::hex << c;
  // Coverage went through the curve: the faintest coverage 1/255 became 4/255.
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  ASSERT_TRUE(pixels);
  int faint = 0, partial = 0;
  for (int i = 0; i < w * h; ++i) {
    faint += pixels[i] >= 1 && pixels[i] <= 3;
    partial += pixels[i] > 3 && pixels[i] < 255;
  }
  EXPECT_EQ(faint, 0);
  EXPECT_GT(partial, 0);
  unsigned char* rgba = nullptr;
  io.Fonts->GetTexDataAsRGBA32(&rgba, &w, &h);
  ASSERT_TRUE(rgba);
  for (int i = 0; i < w * h; ++i) ASSERT_EQ(rgba[i * 4 + 3], pixels[i]);
  ImGui::DestroyContext(context);
}

TEST(Visuals, SystemThemeFollowsTheDesktopAndDefaultsToLight) {
  testing::HeadlessFrames frames;
  App app;
  app.context = frames.context();
  app.theme = Theme::System;
  EXPECT_FALSE(app.effective_dark());  // the desktop reports nothing
  app.system_dark = true;
  EXPECT_TRUE(app.effective_dark());
  app.set_theme(Theme::Light);
  EXPECT_FALSE(theme::palette().dark);  // light even on a dark desktop
  app.set_theme(Theme::System);
  EXPECT_TRUE(theme::palette().dark);
}

TEST(ThemeCommands, EachChoiceRunsItsCommandAndUnknownOnesAreReported) {
  testing::HeadlessFrames frames;
  App app;
  app.context = frames.context();
  app.command_handler = chrome::dispatch_command;
  app.run_command_guarded("view.theme.dark");
  EXPECT_EQ(app.theme, Theme::Dark);
  EXPECT_TRUE(theme::palette().dark);
  app.run_command_guarded("view.theme.light");
  EXPECT_EQ(app.theme, Theme::Light);
  app.run_command_guarded("view.theme.system");
  EXPECT_EQ(app.theme, Theme::System);
  app.run_command_guarded("app.preferences");
  EXPECT_EQ(app.active_dialog.kind, dialog_kind::Preferences);
  EXPECT_TRUE(app.status.text.empty());
  app.run_command_guarded("file.print");
  EXPECT_NE(app.status.text.find("file.print"), std::string::npos);
}

// The submenu drawn in a plain window at the top left, so the rows sit at
// known places: row i from y = 8 + i * 29, 23 points high.
void draw_theme_menu(App& app) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(300, 300));
  ImGui::Begin("theme-menu", nullptr, ImGuiWindowFlags_NoDecoration);
  chrome::theme_menu(app);
  ImGui::End();
}

TEST(ThemeMenu, ClicksRunTheThemeCommandsAndAppearanceOpensPreferences) {
  testing::HeadlessFrames frames;
  App app;
  app.context = frames.context();
  app.command_handler = chrome::dispatch_command;
  app.set_theme(Theme::Light);
  auto draw = [&] { draw_theme_menu(app); };
  frames.click(20, 8 + 2 * 29 + 11, draw);  // "Dark gray"
  EXPECT_EQ(app.theme, Theme::Dark);
  EXPECT_TRUE(theme::palette().dark);
  frames.click(20, 8 + 0 * 29 + 11, draw);  // "Use system setting"
  EXPECT_EQ(app.theme, Theme::System);
  EXPECT_FALSE(theme::palette().dark);
  // Below the separator: "Appearance settings…" leaves the theme alone.
  frames.click(30, 8 + 3 * 29 + 7 + 11, draw);
  EXPECT_EQ(app.active_dialog.kind, dialog_kind::Preferences);
  EXPECT_EQ(app.theme, Theme::System);
}

}  // namespace
}  // namespace quill::ui
