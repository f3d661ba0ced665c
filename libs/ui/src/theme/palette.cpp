#include "ui/theme/palette.hpp"

#include <map>

namespace quill::ui::theme {

namespace {

std::map<ImGuiContext*, Palette>& stored() {
  static std::map<ImGuiContext*, Palette> palettes;
  return palettes;
}

}  // namespace

Palette palette() {
  const auto it = stored().find(ImGui::GetCurrentContext());
  return it == stored().end() ? light_palette() : it->second;
}

void set_palette(ImGuiContext* context, const Palette& p) { stored()[context] = p; }

}  // namespace quill::ui::theme
