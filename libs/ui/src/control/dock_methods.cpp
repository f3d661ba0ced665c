// "ui.dock" and "ui.dock.reset": rearranging the window's panels. The
// parameters are read and checked here in their fixed order; the layout
// they act on comes with the docking model, which this window doesn't have
// yet, so a well-formed request changes nothing and says so.
#include <cmath>

#include <fmt/format.h>

#include "ui/app.hpp"
#include "ui/control/methods.hpp"

namespace quill::ui::control {

namespace {

constexpr std::string_view kNoLayout = "the panel layout can't be rearranged in this version";
constexpr double kMaxGeometry = 1'000'000;

std::optional<std::string> panel_error(const Json& value) {
  const std::string& text = value.get_ref<const std::string&>();
  if (text == "canvas" || text == "tools" || text == "inspector") return std::nullopt;
  return "Unknown panel: " + text;
}

bool bounded(const Json& value) {
  if (!value.is_number()) return false;
  const double v = value.get<double>();
  return std::isfinite(v) && std::fabs(v) <= kMaxGeometry && std::isfinite(static_cast<float>(v));
}

// The first refusal of the request's parameters, in the order they are checked.
std::optional<std::string> check_dock_params(const Json& params) {
  if (!params.is_object() || params.empty()) return "operation is required";
  if (params.contains("action")) return std::nullopt;  // decoded by the docking model
  auto operation = params.find("operation");
  if (operation == params.end() || !operation->is_string()) return "operation is required";
  const std::string& op = operation->get_ref<const std::string&>();
  if (op == "resizeSplit") {
    if (!params.contains("path")) return "path is required";
    if (!params.contains("size")) return "size is required";
    return std::nullopt;
  }
  auto panel = params.find("panel");
  if (panel == params.end() || !panel->is_string()) return "panel is required";
  if (auto error = panel_error(*panel)) return error;
  if (op == "open" || op == "close" || op == "activate") return std::nullopt;
  if (op == "move") {
    auto target = params.find("target");
    if (target == params.end() || !target->is_string()) return "target is required";
    if (auto error = panel_error(*target)) return error;
    std::string zone = "center";
    if (auto it = params.find("zone"); it != params.end() && it->is_string()) zone = it->get<std::string>();
    if (zone != "top" && zone != "left" && zone != "right" && zone != "center" && zone != "bottom")
      return "zone must be center, left, right, top or bottom";
    auto before = params.find("before");
    if (zone != "center") return before != params.end() ? std::optional<std::string>("before only applies to a center move") : std::nullopt;
    if (before == params.end() || before->is_null()) return std::nullopt;
    if (!before->is_string()) return "before must be a panel ID or null";
    return panel_error(*before);
  }
  if (op == "float" || op == "moveFloating") {
    auto rect = params.find("rect");
    if (rect == params.end() || !rect->is_array() || rect->size() != 4) return "rect must be [x,y,width,height]";
    for (const Json& value : *rect)
      if (!bounded(value)) return "rect values must be finite and bounded";
    return std::nullopt;
  }
  if (op == "setStackOpen") {
    auto open = params.find("open");
    if (open == params.end() || !open->is_boolean()) return "open must be a boolean";
    return std::nullopt;
  }
  if (op == "resizeStack") {
    auto height = params.find("height");
    if (height == params.end()) return "height is required";
    if (height->is_null()) return std::nullopt;
    if (!bounded(*height) || height->get<double>() < 0) return "height must be finite and bounded";
    return std::nullopt;
  }
  return "operation must be open, close, activate, float, move, moveFloating, resizeSplit, setStackOpen or resizeStack";
}

}  // namespace

ExecOutcome method_dock(App&, const Json& params, bool reset) {
  if (!reset)
    if (auto error = check_dock_params(params)) return AnswerNow{ErrorText{*error}};
  return AnswerNow{ErrorText{std::string(kNoLayout)}};
}

}  // namespace quill::ui::control
