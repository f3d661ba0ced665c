#pragma once
// Pointer cursors. ImGui 1.86 knows no crosshair, open or grabbing hand, and
// its GLFW 3.3 mapping loses the move, diagonal and not-allowed shapes, so
// the interface asks for its cursor here and the shell shows it with GLFW's
// standard cursors and a few drawn ones. Interface thread only.

#include <array>
#include <cstdint>
#include <vector>

struct GLFWwindow;

namespace quill::ui::gfx {

enum class Cursor : std::uint8_t {
  Arrow,
  Text,
  Crosshair,
  Hand,
  ResizeH,
  ResizeV,
  Move,
  Grab,
  Grabbing,
  ResizeNESW,
  ResizeNWSE,
  NotAllowed,
  Hidden,
};

// The cursor wanted for the current frame; the last call of the frame wins.
void set_cursor(Cursor cursor);
// The frame's cursor: the one set this frame, else ImGui's own choice.
Cursor frame_cursor();
// ImGui's cursor (ImGuiMouseCursor) in our terms.
Cursor cursor_from_imgui(int imgui_cursor);

inline constexpr int kCursorImageSide = 24;
// The RGBA picture of a drawn cursor (move, grab, grabbing, the diagonals,
// not-allowed); empty for the shapes GLFW has.
std::vector<std::uint8_t> cursor_image(Cursor cursor);

// Shows `cursor` in the window; the GLFW cursors are made once and kept.
void apply_cursor(GLFWwindow* window, Cursor cursor);

}  // namespace quill::ui::gfx
