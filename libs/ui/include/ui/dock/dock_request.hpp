#pragma once
// The dock request of the automation channel ("ui.dock" and
// "ui.dock.reset"): reads its parameters in a fixed order, works on a copy
// of the window's dock layout and installs the copy only when every step
// succeeded. Interface thread only.
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace quill::ui {
struct App;
}

namespace quill::ui::control {

// {"docking": the new layout} on success; the refusal text otherwise, with nothing changed.
std::expected<nlohmann::json, std::string> dock_operation(App& app, bool reset, const nlohmann::json& params);

}  // namespace quill::ui::control
