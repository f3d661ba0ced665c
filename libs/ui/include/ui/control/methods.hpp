#pragma once
// The control methods and their parameter readers. Each returns the outcome
// the executor hands back; parameter checks come before any effect.
// Interface thread only.

#include <cstdint>
#include <expected>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/control/executor.hpp"
#include "ui/control/limits.hpp"

namespace quill::ui::control {

// ---- Shared parameter rules ----
// Null passes only when nothing is allowed; else an object whose members are all allowed.
std::optional<std::string> check_params(const Json& params, std::string_view method,
                                        std::span<const std::string_view> allowed);
std::expected<std::string, std::string> string_param(const Json& params, std::string_view method, std::string_view name);
// A JSON integer up to 2^64-1, or decimal digits with one optional "+".
std::optional<std::uint64_t> widget_id(const Json& value);
// "primary"/"left" 0, "secondary"/"right" 1, "middle" 2; default 0.
std::expected<int, std::string> button_param(const Json& params, std::string_view method);
std::expected<float, std::string> coordinate_param(const Json& params, std::string_view name);
std::expected<std::array<float, 2>, std::string> point_param(const Json& params, std::string_view name);
std::expected<std::uint8_t, std::string> modifiers_param(const Json& params);
// The key's GLFW code for one of our key names, matched exactly.
std::optional<int> key_code(std::string_view name);
std::expected<float, std::string> window_size_param(const Json& params, std::string_view name);
std::expected<Region, std::string> region_param(const Json& value);

// ---- Methods ----
ExecOutcome method_inspect(ControlCapture& capture, const Json& params);
ExecOutcome method_click(ControlCapture& capture, const Json& params);
ExecOutcome method_focus(ControlCapture& capture, const Json& params);
ExecOutcome method_move(ControlCapture& capture, const Json& params);
ExecOutcome method_drag(ControlCapture& capture, const Json& params);
ExecOutcome method_type(ControlCapture& capture, const Json& params);
ExecOutcome method_key(ControlCapture& capture, const Json& params);
ExecOutcome method_resize(shell::FrameContext& frame, const Json& params);
ExecOutcome method_quit(App& app, shell::FrameContext& frame, const Json& params);
ExecOutcome method_screenshot(const Json& params);
ExecOutcome method_open(App& app, const Json& params);
ExecOutcome method_set(App& app, const Json& params);
ExecOutcome method_command(App& app, const Json& params);
ExecOutcome method_commands(const App& app);
ExecOutcome method_dock(App& app, const Json& params, bool reset);

// "ui.quit"'s decision: true when the window closes now.
bool request_quit(App& app, shell::FrameContext& frame);

// The screenshot answer from an RGBA image (premultiplied alpha), the
// region in points and the scale; "the region is outside the window" for an
// empty rectangle.
Answer screenshot_answer(const shell::Image& image, const std::optional<Region>& region, float pixels_per_point);
// Straight alpha from premultiplied, in place.
void unpremultiply(std::span<std::uint8_t> rgba);

// The whole application as "ui.state" reports it, without "window".
Json state_reply(const App& app);

}  // namespace quill::ui::control
