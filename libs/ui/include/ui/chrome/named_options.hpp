#pragma once
// Readers of the values that the named options take, and the dialogs that
// the `dialog` option opens. `App::apply_option` applies the options.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "ui/app.hpp"

namespace quill::ui::dialog_kind {
// About 1 and Preferences 2 are with the chrome commands.
inline constexpr std::uint8_t DocumentProperties = 3;  // sub-kind: its page
inline constexpr std::uint8_t Marks = 4;               // header and footer, watermark, background
inline constexpr std::uint8_t Export = 5;              // image, text, all images
inline constexpr std::uint8_t PdfA = 6;
inline constexpr std::uint8_t Protect = 7;
inline constexpr std::uint8_t Optimize = 8;
inline constexpr std::uint8_t Shortcuts = 10;
inline constexpr std::uint8_t Signature = 11;
inline constexpr std::uint8_t PageBoxes = 12;
inline constexpr std::uint8_t WordCount = 13;
inline constexpr std::uint8_t JsConsole = 14;
inline constexpr std::uint8_t DocumentJs = 15;
inline constexpr std::uint8_t CompareFiles = 16;
inline constexpr std::uint8_t ActionWizard = 17;
inline constexpr std::uint8_t RecognizeText = 18;
inline constexpr std::uint8_t AccessibilityOptions = 19;
inline constexpr std::uint8_t Sign = 22;               // sub-kind 1: certify
inline constexpr std::uint8_t NumberPages = 23;
}  // namespace quill::ui::dialog_kind

namespace quill::ui {

// "all", "read", "edit", "convert", "sign" (exact).
std::optional<WorkspaceMode> mode_from_name(std::string_view name);
// "distance" 0, "perimeter" 1, "area" 2, "calibrate" 3 (exact).
std::optional<std::uint8_t> measure_tool_from_name(std::string_view name);
// "system", "on", "off", ASCII case ignored.
std::optional<AnimationEffects> animation_effects_from_name(std::string_view name);
// "fit-width", "fit-page" (keeping the factor) or a percentage from 8 to 6400.
std::optional<DefaultZoom> parse_default_zoom(std::string_view text, DefaultZoom current);
std::string default_zoom_text(DefaultZoom zoom);
// The `quick` option's value read as a tool.
std::expected<QuickTool, std::string> parse_quick_tool(std::string_view value, std::size_t custom_stamp_count);
// The `dialog` option's value: none closes the dialog.
std::optional<DialogState> dialog_for_option(std::string_view value);

// Points per wheel line: 50, 100 or 200.
float wheel_line_points_for(ScrollSpeed speed);
// Writes the wheel line step only when it changes; true when it did.
bool apply_scroll_speed(App& app, ScrollSpeed speed);
// Off: the timings are set aside once and become none. On: what was set
// aside comes back. True when the timings changed.
bool apply_animation_effects(App& app, bool on);
// Whether animations are on: the setting, and for "system" the desktop's
// reduced-motion state.
bool animations_on(const App& app);

}  // namespace quill::ui
