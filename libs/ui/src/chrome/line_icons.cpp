#include "ui/chrome/line_icons.hpp"

#include <array>

namespace quill::ui::chrome {

void paint_icon(std::string_view name, ImVec2 min, float side, ImU32 colour) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 c(min.x + side * 0.5f, min.y + side * 0.5f);
  const float r = side * 0.22f;
  const float w = 1.5f;
  auto line = [&](float x0, float y0, float x1, float y1) {
    draw->AddLine(ImVec2(c.x + x0 * r, c.y + y0 * r), ImVec2(c.x + x1 * r, c.y + y1 * r), colour, w);
  };
  auto chevron = [&](float dx, float dy) {
    // Pointing along (dx, dy).
    const std::array<ImVec2, 3> points{ImVec2(c.x - dx * r * 0.5f - dy * r, c.y - dy * r * 0.5f - dx * r),
                                       ImVec2(c.x + dx * r * 0.5f, c.y + dy * r * 0.5f),
                                       ImVec2(c.x - dx * r * 0.5f + dy * r, c.y - dy * r * 0.5f + dx * r)};
    draw->AddPolyline(points.data(), 3, colour, ImDrawFlags_None, w);
  };
  if (name == "zoom-in" || name == "zoom-out") {
    draw->AddCircle(ImVec2(c.x - r * 0.2f, c.y - r * 0.2f), r, colour, 0, w);
    line(0.5f, 0.5f, 1.3f, 1.3f);
    line(-0.7f, -0.2f, 0.3f, -0.2f);
    if (name == "zoom-in") line(-0.2f, -0.7f, -0.2f, 0.3f);
  } else if (name == "chevron-up") {
    chevron(0, -1);
  } else if (name == "chevron-down") {
    chevron(0, 1);
  } else if (name == "chevron-left") {
    chevron(-1, 0);
  } else if (name == "chevron-right") {
    chevron(1, 0);
  } else if (name == "rotate-cw") {
    draw->PathArcTo(c, r, -1.2f, 4.0f);
    draw->PathStroke(colour, ImDrawFlags_None, w);
    line(0.35f, -0.95f, 0.95f, -0.95f);
    line(0.95f, -0.95f, 0.95f, -0.35f);
  } else if (name == "maximize" || name == "maximize-2") {
    const float k = name == "maximize" ? 1.0f : 0.6f;
    draw->AddRect(ImVec2(c.x - r * k, c.y - r * k), ImVec2(c.x + r * k, c.y + r * k), colour, 2, 0, w);
  } else if (name == "columns-2") {
    draw->AddRect(ImVec2(c.x - r, c.y - r), ImVec2(c.x + r, c.y + r), colour, 2, 0, w);
    line(0, -1, 0, 1);
  } else if (name == "file-text") {
    draw->AddRect(ImVec2(c.x - r * 0.8f, c.y - r), ImVec2(c.x + r * 0.8f, c.y + r), colour, 2, 0, w);
    line(-0.4f, -0.2f, 0.4f, -0.2f);
    line(-0.4f, 0.3f, 0.4f, 0.3f);
  } else if (name == "mouse-pointer-2") {
    draw->AddTriangle(ImVec2(c.x - r, c.y - r), ImVec2(c.x + r, c.y), ImVec2(c.x - r * 0.2f, c.y + r), colour, w);
  } else if (name == "hand") {
    for (float dx : {-0.6f, -0.2f, 0.2f, 0.6f}) line(dx, -1.0f, dx, 0.2f);
    draw->AddRect(ImVec2(c.x - r * 0.8f, c.y), ImVec2(c.x + r * 0.8f, c.y + r), colour, 3, 0, w);
  } else if (name == "underline") {
    line(-0.6f, -1.0f, -0.6f, 0.1f);
    line(0.6f, -1.0f, 0.6f, 0.1f);
    line(-0.6f, 0.1f, 0.6f, 0.1f);
    line(-0.9f, 0.9f, 0.9f, 0.9f);
  } else if (name == "strikethrough" || name == "minus") {
    line(-0.9f, 0, 0.9f, 0);
  } else if (name == "highlighter" || name == "pencil" || name == "pen-line") {
    line(-0.8f, 0.8f, 0.8f, -0.8f);
    line(-0.8f, 0.8f, -0.4f, 0.8f);
    if (name == "pen-line") line(0.0f, 1.1f, 1.0f, 1.1f);
  } else if (name == "message-square-plus" || name == "message-square-quote" || name == "type") {
    draw->AddRect(ImVec2(c.x - r, c.y - r), ImVec2(c.x + r, c.y + r * 0.6f), colour, 2, 0, w);
    if (name == "message-square-plus") {
      line(-0.4f, -0.2f, 0.4f, -0.2f);
      line(0, -0.6f, 0, 0.2f);
    }
  } else if (name == "move-right") {
    line(-0.9f, 0, 0.9f, 0);
    chevron(1, 0);
  } else if (name == "circle" || name == "cloud") {
    draw->AddCircle(c, r, colour, 0, w);
  } else if (name == "text-cursor-input") {
    line(0, -0.9f, 0, 0.9f);
    line(-0.3f, -0.9f, 0.3f, -0.9f);
    line(-0.3f, 0.9f, 0.3f, 0.9f);
  } else {
    draw->AddRect(ImVec2(c.x - r, c.y - r), ImVec2(c.x + r, c.y + r), colour, 2, 0, w);
  }
}


}  // namespace quill::ui::chrome
