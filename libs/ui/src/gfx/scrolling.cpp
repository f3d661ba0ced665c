#include "ui/gfx/scrolling.hpp"

namespace quill::ui::gfx {

ImGuiWindowFlags bar_flags(Bars bars) {
  switch (bars) {
    case Bars::Hidden: return ImGuiWindowFlags_NoScrollbar;
    case Bars::Always: return ImGuiWindowFlags_AlwaysVerticalScrollbar | ImGuiWindowFlags_AlwaysHorizontalScrollbar;
    case Bars::WhenNeeded: break;
  }
  return ImGuiWindowFlags_HorizontalScrollbar;
}

void scroll_by(float dx, float dy) {
  if (dx != 0) ImGui::SetScrollX(ImGui::GetScrollX() - dx);
  if (dy != 0) ImGui::SetScrollY(ImGui::GetScrollY() - dy);
}

}  // namespace quill::ui::gfx
