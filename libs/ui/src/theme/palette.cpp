#include "ui/theme/palette.hpp"

#include <map>

namespace quill::ui::theme {

namespace {

std::map<ImGuiContext*, Palette>& stored() {
  static std::map<ImGuiContext*, Palette> palettes;
  return palettes;
}

}  // namespace

const Palette& light_palette() {
  using gfx::rgb;
  static const Palette light{{
      rgb(0xF7F7F9), rgb(0xFFFFFF), rgb(0xF3F3F6), rgb(0xEDEDF0), rgb(0xFFFFFF),  //  0-4
      rgb(0xDADADE), rgb(0xE8E8EB), rgb(0x222226), rgb(0x5E5E66), rgb(0x6B6B73),  //  5-9
      rgb(0x9A9AA2), rgb(0xF0F0F3), rgb(0xE4E4E9), rgb(0xD6E4FB), rgb(0x1B63E0),  // 10-14
      rgb(0x1755C4), rgb(0xC62828), rgb(0xFFFFFF), rgb(0x2E7D32), rgb(0xB26A00),  // 15-19
  }, 6, false};
  return light;
}

Palette palette() {
  const auto it = stored().find(ImGui::GetCurrentContext());
  return it == stored().end() ? light_palette() : it->second;
}

void set_palette(ImGuiContext* context, const Palette& p) { stored()[context] = p; }

}  // namespace quill::ui::theme
