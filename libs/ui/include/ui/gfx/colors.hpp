#pragma once
// Colours of the interface are premultiplied RGBA; ImGui's vertex colours are
// straight alpha. Every premultiplied colour goes through here before drawing.

#include <cstdint>

#include <imgui.h>

#include "ui/widgets/row_highlight.hpp"

namespace quill::ui::gfx {

using Premultiplied = theme::Rgba8;

// Straight-alpha ImGui colour (each channel c x 255 / a, rounded; transparent
// black for alpha 0).
ImU32 to_imgui(Premultiplied colour);

// An opaque colour from "#RRGGBB".
constexpr Premultiplied rgb(std::uint32_t hex) {
  return {std::uint8_t(hex >> 16), std::uint8_t(hex >> 8), std::uint8_t(hex), 255};
}

}  // namespace quill::ui::gfx
