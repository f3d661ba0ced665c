#include "ui/theme/visuals.hpp"

#include <array>
#include <cstdint>
#include <string>

#include <imgui_internal.h>

#include "ui/gfx/colors.hpp"
#include "ui/theme/palette.hpp"

namespace quill::ui::theme {

namespace {

struct Pair {
  std::uint32_t light, dark;  // 0xRRGGBBAA
};

// Light and dark columns, positions 0 to 19.
constexpr std::array<Pair, 20> kColors{{
    {0xE9E9EBFF, 0x1B1B1EFF}, {0xFFFFFFFF, 0x26262AFF}, {0xFFFFFFFF, 0x26262AFF}, {0xF1F1F3FF, 0x19191CFF},
    {0xFFFFFFFF, 0x2E2E33FF}, {0xDADADEFF, 0x3C3C43FF}, {0xE8E8EBFF, 0x333339FF}, {0x222226FF, 0xECECEFFF},
    {0x5E5E66FF, 0xAEAEB6FF}, {0x6B6B73FF, 0x97979EFF}, {0x44444BFF, 0xD4D4DAFF}, {0xF0F0F3FF, 0x34343AFF},
    {0xE4E4E9FF, 0x3E3E45FF}, {0xE6EEFDFF, 0x233A63FF}, {0x1B63E0FF, 0x4B8BF5FF}, {0x1755C4FF, 0x8CB6FAFF},
    {0xE3ECFDFF, 0x243657FF}, {0xFFFFFFFF, 0x1E1E22FF}, {0x1B63E0FF, 0x3D7DEEFF}, {0x00000022, 0x00000078},
}};

Rgba8 rgba(std::uint32_t v) {
  return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

ImVec4 vec(Rgba8 c) { return ImGui::ColorConvertU32ToFloat4(gfx::to_imgui(c)); }

const ImVec4 kTransparent{0, 0, 0, 0};

}  // namespace

Palette palette_for(bool dark) {
  Palette p;
  for (std::size_t i = 0; i < kColors.size(); ++i) p.colors[i] = rgba(dark ? kColors[i].dark : kColors[i].light);
  p.corner_radius = 6;
  p.dark = dark;
  return p;
}

Palette light_palette() { return palette_for(false); }

void apply_visuals(ImGuiContext* context, bool dark) {
  if (!context) return;
  const Palette p = palette_for(dark);
  set_palette(context, p);

  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context);
  ImGuiStyle style;
  if (dark) ImGui::StyleColorsDark(&style);
  else ImGui::StyleColorsLight(&style);
  auto c = [&](int i) { return vec(p.colors[static_cast<std::size_t>(i)]); };
  ImVec4* colors = style.Colors;
  colors[ImGuiCol_Text] = c(7);
  colors[ImGuiCol_TextDisabled] = c(8);
  colors[ImGuiCol_WindowBg] = c(1);
  colors[ImGuiCol_ChildBg] = kTransparent;
  colors[ImGuiCol_PopupBg] = c(4);
  colors[ImGuiCol_MenuBarBg] = c(1);
  colors[ImGuiCol_Border] = c(5);
  colors[ImGuiCol_BorderShadow] = kTransparent;
  colors[ImGuiCol_FrameBg] = c(17);
  colors[ImGuiCol_FrameBgHovered] = c(11);
  colors[ImGuiCol_FrameBgActive] = c(12);
  // Buttons show no background until hovered.
  colors[ImGuiCol_Button] = kTransparent;
  colors[ImGuiCol_ButtonHovered] = c(11);
  colors[ImGuiCol_ButtonActive] = c(12);
  colors[ImGuiCol_Header] = c(16);
  colors[ImGuiCol_HeaderHovered] = c(11);
  colors[ImGuiCol_HeaderActive] = c(12);
  colors[ImGuiCol_Separator] = c(6);
  colors[ImGuiCol_SeparatorHovered] = c(14);
  colors[ImGuiCol_SeparatorActive] = c(14);
  colors[ImGuiCol_TitleBg] = c(3);
  colors[ImGuiCol_TitleBgActive] = c(3);
  colors[ImGuiCol_TitleBgCollapsed] = c(3);
  colors[ImGuiCol_ScrollbarBg] = kTransparent;
  colors[ImGuiCol_ScrollbarGrab] = c(9);
  colors[ImGuiCol_ScrollbarGrabHovered] = c(8);
  colors[ImGuiCol_ScrollbarGrabActive] = c(10);
  colors[ImGuiCol_CheckMark] = c(14);
  colors[ImGuiCol_SliderGrab] = c(14);
  colors[ImGuiCol_SliderGrabActive] = c(18);
  colors[ImGuiCol_Tab] = c(3);
  colors[ImGuiCol_TabHovered] = c(11);
  colors[ImGuiCol_TabActive] = c(4);
  colors[ImGuiCol_TabUnfocused] = c(3);
  colors[ImGuiCol_TabUnfocusedActive] = c(4);
  colors[ImGuiCol_TextSelectedBg] = c(16);
  colors[ImGuiCol_NavHighlight] = c(14);
  colors[ImGuiCol_DragDropTarget] = c(14);
  colors[ImGuiCol_ModalWindowDimBg] = c(19);
  colors[ImGuiCol_NavWindowingDimBg] = c(19);

  style.WindowBorderSize = 1;
  style.PopupBorderSize = 1;
  style.ChildBorderSize = 1;
  style.FrameBorderSize = 0;
  style.WindowRounding = 10;
  style.PopupRounding = 8;
  style.ChildRounding = p.corner_radius;
  style.FrameRounding = p.corner_radius;
  style.GrabRounding = p.corner_radius;
  style.TabRounding = p.corner_radius;
  style.ScrollbarRounding = p.corner_radius;
  style.ItemSpacing = ImVec2(8, 6);
  style.FramePadding = ImVec2(10, 5);
  style.ScrollbarSize = 8;
  style.CurveTessellationTol = 0.5f;
  ImGui::GetStyle() = style;
  ImGui::SetCurrentContext(previous);
}

void delayed_tooltip(std::string_view text) {
  if (!ImGui::IsItemHovered()) return;
  ImGuiContext& g = *GImGui;
  // Items without an id (plain text) have no hover timer; they show at once.
  if (g.HoveredId != 0 && g.HoveredIdTimer < kTooltipDelay) return;
  const std::string owned(text);
  ImGui::SetTooltip("%s", owned.c_str());
}

void hand_cursor_over_widgets() {
  if (ImGui::IsAnyItemHovered() && ImGui::GetMouseCursor() == ImGuiMouseCursor_Arrow)
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

}  // namespace quill::ui::theme
