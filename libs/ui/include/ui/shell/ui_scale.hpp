#pragma once
// The interface scale setting ("auto" or 50 % to 300 %) and its zoom of the
// GUI toolkit. Interface thread only.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

namespace quill::ui::shell {

struct UiScale {
  std::optional<float> factor;  // none: automatic

  // "auto" in any ASCII case, or a number with any trailing "%" signs.
  static std::expected<UiScale, std::string> parse(std::string_view text);
};

// The toolkit zoom for a setting: automatic keeps the display's own scale;
// a factor becomes absolute pixels per point.
float ui_zoom_for(const std::optional<float>& factor, float pixels_per_point);

// The toolkit has no zoom factor of its own: a zoom scales a fresh copy of the
// unscaled style (never an already scaled one) and the font size.
struct UiZoomState {
  std::optional<float> last_applied;
  std::optional<ImGuiStyle> base_style;  // the style before any zoom
  // The look was rebuilt unscaled: it becomes the base, and the zoom is applied again.
  void restyled(const ImGuiStyle& fresh) {
    base_style = fresh;
    last_applied.reset();
  }
};

// Passes the zoom on only when it changed. Returns true when it did.
bool apply_ui_zoom(ImGuiContext* context, float wanted, UiZoomState& state);

}  // namespace quill::ui::shell
