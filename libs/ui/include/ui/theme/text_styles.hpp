#pragma once
// The interface's named text styles as fonts of the one font atlas: body and
// button text 13 points and small text 11 points in the proportional family,
// headings 17 points in the heavier family, and ImGui's own monospace font.
// Interface thread only.

#include <cstdint>

#include <imgui.h>

namespace quill::ui::theme {

enum class TextStyle : std::uint8_t { Body, Button, Small, Heading, Monospace };

inline constexpr float kBodySize = 13;
inline constexpr float kSmallSize = 11;
inline constexpr float kHeadingSize = 17;
// Text coverage becomes opacity through this curve (alpha = coverage^0.75),
// which keeps thin strokes of small text readable on light panels.
inline constexpr float kTextGamma = 0.75f;

// Adds the styles' fonts to an empty atlas (body first, so it is the default
// font), builds it and applies the text gamma to its pixels. A font file
// that is missing falls back to ImGui's built-in font at the style's size.
void add_text_styles(ImFontAtlas* atlas);

// The style's font in the current context; the default font when the atlas
// wasn't made by add_text_styles.
ImFont* text_style_font(TextStyle style);

}  // namespace quill::ui::theme
