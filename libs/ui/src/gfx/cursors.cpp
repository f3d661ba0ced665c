#include "ui/gfx/cursors.hpp"

#include <algorithm>
#include <cmath>

#include <GLFW/glfw3.h>
#include <imgui.h>

namespace quill::ui::gfx {

namespace {

struct Wanted {
  const ImGuiContext* context = nullptr;
  int frame = -1;
  Cursor cursor = Cursor::Arrow;
};
Wanted& wanted() {
  static Wanted w;
  return w;
}

struct Segment {
  float x0, y0, x1, y1;
};

float segment_distance(const Segment& s, float px, float py) {
  const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const float len2 = dx * dx + dy * dy;
  const float t = len2 > 0 ? std::clamp(((px - s.x0) * dx + (py - s.y0) * dy) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(px - (s.x0 + t * dx), py - (s.y0 + t * dy));
}

// Arrow shafts with their heads at both ends.
void double_arrow(std::vector<Segment>& out, float x0, float y0, float x1, float y1) {
  out.push_back({x0, y0, x1, y1});
  const float len = std::hypot(x1 - x0, y1 - y0);
  const float ux = (x1 - x0) / len, uy = (y1 - y0) / len;
  const float head = 4.0f;
  for (int end = 0; end < 2; ++end) {
    const float tx = end ? x1 : x0, ty = end ? y1 : y0, s = end ? -1.0f : 1.0f;
    out.push_back({tx, ty, tx + s * head * (ux - uy), ty + s * head * (uy + ux)});
    out.push_back({tx, ty, tx + s * head * (ux + uy), ty + s * head * (uy - ux)});
  }
}

struct Shape {
  std::vector<Segment> segments;
  float ring_radius = 0;  // a circle about the centre, when not 0
};

Shape shape_of(Cursor c) {
  Shape s;
  const float m = kCursorImageSide / 2.0f;
  switch (c) {
    case Cursor::Move:
      double_arrow(s.segments, m, 3, m, 21);
      double_arrow(s.segments, 3, m, 21, m);
      break;
    case Cursor::ResizeNESW: double_arrow(s.segments, 5, 19, 19, 5); break;
    case Cursor::ResizeNWSE: double_arrow(s.segments, 5, 5, 19, 19); break;
    case Cursor::NotAllowed:
      s.ring_radius = 8;
      s.segments.push_back({6.5f, 6.5f, 17.5f, 17.5f});
      break;
    case Cursor::Grab:  // an open hand: four fingers over the palm
      for (float x : {7.0f, 10.5f, 14.0f, 17.5f}) s.segments.push_back({x, 4, x, 13});
      s.segments.push_back({4, 10, 7, 15});
      s.segments.push_back({7, 13, 7, 18});
      s.segments.push_back({17.5f, 13, 17.5f, 18});
      s.segments.push_back({7, 20, 17.5f, 20});
      break;
    case Cursor::Grabbing:  // the fingers bent over the palm
      for (float x : {7.0f, 10.5f, 14.0f, 17.5f}) s.segments.push_back({x, 9, x, 12});
      s.segments.push_back({7, 9, 17.5f, 9});
      s.segments.push_back({7, 12, 7, 18});
      s.segments.push_back({17.5f, 12, 17.5f, 18});
      s.segments.push_back({7, 20, 17.5f, 20});
      break;
    default: break;
  }
  return s;
}

struct GlfwCursors {
  std::array<GLFWcursor*, 13> cursors{};
  GLFWwindow* window = nullptr;  // the last one shown, to skip repeats
  Cursor shown = Cursor::Arrow;
};
GlfwCursors& glfw_cursors() {
  static GlfwCursors c;
  return c;
}

GLFWcursor* make_cursor(Cursor c) {
  switch (c) {
    case Cursor::Arrow: return glfwCreateStandardCursor(GLFW_ARROW_CURSOR);
    case Cursor::Text: return glfwCreateStandardCursor(GLFW_IBEAM_CURSOR);
    case Cursor::Crosshair: return glfwCreateStandardCursor(GLFW_CROSSHAIR_CURSOR);
    case Cursor::Hand: return glfwCreateStandardCursor(GLFW_HAND_CURSOR);
    case Cursor::ResizeH: return glfwCreateStandardCursor(GLFW_HRESIZE_CURSOR);
    case Cursor::ResizeV: return glfwCreateStandardCursor(GLFW_VRESIZE_CURSOR);
    case Cursor::Hidden: return nullptr;
    default: break;
  }
  std::vector<std::uint8_t> pixels = cursor_image(c);
  if (pixels.empty()) return nullptr;
  GLFWimage image{kCursorImageSide, kCursorImageSide, pixels.data()};
  return glfwCreateCursor(&image, kCursorImageSide / 2, kCursorImageSide / 2);
}

}  // namespace

void set_cursor(Cursor cursor) { wanted() = {ImGui::GetCurrentContext(), ImGui::GetFrameCount(), cursor}; }

Cursor cursor_from_imgui(int imgui_cursor) {
  switch (imgui_cursor) {
    case ImGuiMouseCursor_None: return Cursor::Hidden;
    case ImGuiMouseCursor_TextInput: return Cursor::Text;
    case ImGuiMouseCursor_ResizeAll: return Cursor::Move;
    case ImGuiMouseCursor_ResizeNS: return Cursor::ResizeV;
    case ImGuiMouseCursor_ResizeEW: return Cursor::ResizeH;
    case ImGuiMouseCursor_ResizeNESW: return Cursor::ResizeNESW;
    case ImGuiMouseCursor_ResizeNWSE: return Cursor::ResizeNWSE;
    case ImGuiMouseCursor_Hand: return Cursor::Hand;
    case ImGuiMouseCursor_NotAllowed: return Cursor::NotAllowed;
    default: return Cursor::Arrow;
  }
}

Cursor frame_cursor() {
  const Wanted& w = wanted();
  if (ImGui::GetCurrentContext() == nullptr) return w.cursor;
  if (w.context == ImGui::GetCurrentContext() && w.frame == ImGui::GetFrameCount()) return w.cursor;
  return cursor_from_imgui(ImGui::GetMouseCursor());
}

std::vector<std::uint8_t> cursor_image(Cursor cursor) {
  const Shape shape = shape_of(cursor);
  if (shape.segments.empty() && shape.ring_radius == 0) return {};
  const int n = kCursorImageSide;
  std::vector<std::uint8_t> rgba(std::size_t(n) * n * 4, 0);
  const float centre = n / 2.0f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      float d = 1e9f;
      for (const Segment& s : shape.segments) d = std::min(d, segment_distance(s, px, py));
      if (shape.ring_radius > 0) d = std::min(d, std::fabs(std::hypot(px - centre, py - centre) - shape.ring_radius));
      // Black ink with a white rim, so the cursor shows on any page.
      std::uint8_t* p = &rgba[(std::size_t(y) * n + x) * 4];
      if (d <= 1.0f) p[0] = p[1] = p[2] = 0, p[3] = 255;
      else if (d <= 2.2f) p[0] = p[1] = p[2] = 255, p[3] = 255;
    }
  return rgba;
}

void apply_cursor(GLFWwindow* window, Cursor cursor) {
  if (!window) return;
  GlfwCursors& made = glfw_cursors();
  if (made.window == window && made.shown == cursor) return;
  made.window = window;
  made.shown = cursor;
  if (cursor == Cursor::Hidden) {
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    return;
  }
  glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
  GLFWcursor*& slot = made.cursors[static_cast<std::size_t>(cursor)];
  if (!slot) slot = make_cursor(cursor);
  glfwSetCursor(window, slot);  // null falls back to the arrow
}

}  // namespace quill::ui::gfx
