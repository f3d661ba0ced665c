#pragma once
// Pixels per point and the frame's zoom gesture. One ImGui unit is one point;
// the shell puts the window's content scale into DisplayFramebufferScale.
// Interface thread only, inside a frame.

namespace quill::ui::gfx {

// Device pixels per point of the current frame (1 when unknown).
float pixels_per_point();

// The zoom factor of the frame's pinch or zoom gesture; 1 when there is none.
float frame_zoom_factor();

}  // namespace quill::ui::gfx
