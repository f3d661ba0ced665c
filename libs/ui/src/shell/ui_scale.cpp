#include "ui/shell/ui_scale.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "cos/text_helpers.hpp"

namespace quill::ui::shell {
namespace {

bool is_auto(std::string_view t) {
  if (t.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = t[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "auto"[i]) return false;
  }
  return true;
}

}  // namespace

std::expected<UiScale, std::string> UiScale::parse(std::string_view text) {
  const std::string_view t = rt::trim(text);
  if (is_auto(t)) return UiScale{};
  std::string_view number = t;
  while (!number.empty() && number.back() == '%') number.remove_suffix(1);
  number = rt::trim(number);
  double percent = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), percent);
  const bool out_of_range = ec == std::errc::result_out_of_range;
  if (number.empty() || (ec != std::errc() && !out_of_range) || end != number.data() + number.size())
    return std::unexpected(fmt::format("ui-scale must be auto or a percentage, not {}", t));
  const float factor = static_cast<float>(percent / 100.0);
  if (out_of_range || !std::isfinite(factor) || factor < 0.5f || factor > 3.0f)
    return std::unexpected(fmt::format("ui-scale must be between {}% and {}%", 50, 300));
  return UiScale{factor};
}

float ui_zoom_for(const std::optional<float>& factor, float pixels_per_point) {
  if (!factor) return 1.0f;
  const float ppp = std::isfinite(pixels_per_point) && pixels_per_point > 0 ? pixels_per_point : 1.0f;
  return *factor / ppp;
}

bool apply_ui_zoom(ImGuiContext* context, float wanted, UiZoomState& state) {
  if (!context) return false;
  if (state.last_applied && *state.last_applied == wanted) return false;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context);
  if (!state.base_style) state.base_style = ImGui::GetStyle();
  ImGuiStyle scaled = *state.base_style;
  scaled.ScaleAllSizes(wanted);
  ImGui::GetStyle() = scaled;
  ImGui::GetIO().FontGlobalScale = wanted;
  ImGui::SetCurrentContext(previous);
  state.last_applied = wanted;
  return true;
}

}  // namespace quill::ui::shell
