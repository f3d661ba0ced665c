// The dock request: parameters are read in their fixed order so the first
// failing check decides the message; the window's layout and panels change
// only after the whole request succeeded.
#include "ui/dock/dock_request.hpp"

#include <cmath>

#include "ui/app.hpp"
#include "ui/dock/dock_json.hpp"
#include "ui/dock/docking.hpp"
#include "ui/dock/limits.hpp"

namespace quill::ui::control {

namespace {

using Json = nlohmann::json;
using namespace docking;

std::expected<PanelId, std::string> panel_member(const Json& params, const char* key, const char* missing) {
  auto it = params.find(key);
  if (it == params.end() || !it->is_string()) return std::unexpected(std::string(missing));
  return parse_panel_id(it->get_ref<const std::string&>());
}

bool bounded(const Json& value) {
  if (!value.is_number()) return false;
  const double v = value.get<double>();
  return std::isfinite(v) && std::fabs(v) <= static_cast<double>(kMaxGeometry);
}

std::expected<DockRect, std::string> rect_member(const Json& params) {
  auto it = params.find("rect");
  if (it == params.end() || !it->is_array() || it->size() != 4) return std::unexpected("rect must be [x,y,width,height]");
  for (const Json& v : *it)
    if (!bounded(v)) return std::unexpected("rect values must be finite and bounded");
  auto f = [&](std::size_t i) { return static_cast<float>((*it)[i].get<double>()); };
  return DockRect{f(0), f(1), f(2), f(3)};
}

std::expected<Placement, std::string> placement_member(const Json& params) {
  Zone zone = Zone::Center;
  if (auto it = params.find("zone"); it != params.end() && it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    if (text == "center") zone = Zone::Center;
    else if (text == "left") zone = Zone::Left;
    else if (text == "right") zone = Zone::Right;
    else if (text == "top") zone = Zone::Top;
    else if (text == "bottom") zone = Zone::Bottom;
    else return std::unexpected("zone must be center, left, right, top or bottom");
  }
  auto before = params.find("before");
  if (zone != Zone::Center) {
    if (before != params.end()) return std::unexpected("before only applies to a center move");
    return Placement{zone};
  }
  if (before == params.end()) return Placement{Zone::Center};
  if (before->is_null()) return Placement{TabPlacement{}};
  if (!before->is_string()) return std::unexpected("before must be a panel ID or null");
  auto panel = parse_panel_id(before->get_ref<const std::string&>());
  if (!panel) return std::unexpected(panel.error());
  return Placement{TabPlacement{*panel}};
}

// Reads the request and applies it to the working copy.
Outcome apply_request(DockLayout& work, const Json& params) {
  if (!params.is_object() || params.empty()) return "operation is required";
  if (auto action = params.find("action"); action != params.end()) {
    auto operation = read_operation_json(*action);
    if (!operation) return operation.error();
    return apply_operation(work, *operation);
  }
  auto op_it = params.find("operation");
  if (op_it == params.end() || !op_it->is_string()) return "operation is required";
  const std::string& op = op_it->get_ref<const std::string&>();
  if (op == "resizeSplit") {
    auto path_it = params.find("path");
    if (path_it == params.end()) return "path is required";
    auto path = read_path_json(*path_it);
    if (!path) return path.error();
    auto size_it = params.find("size");
    if (size_it == params.end()) return "size is required";
    auto size = read_split_size_json(*size_it);
    if (!size) return size.error();
    return apply_operation(work, ResizeSplit{std::move(*path), *size});
  }
  auto panel = panel_member(params, "panel", "panel is required");
  if (!panel) return panel.error();
  if (op == "open") {
    if (auto error = set_panel_open(work, *panel, true)) return error;
    return apply_operation(work, Activate{*panel});
  }
  if (op == "close") return apply_operation(work, Close{*panel});
  if (op == "activate") return apply_operation(work, Activate{*panel});
  if (op == "float" || op == "moveFloating") {
    auto rect = rect_member(params);
    if (!rect) return rect.error();
    if (op == "float") return apply_operation(work, Float{*panel, *rect});
    return apply_operation(work, MoveFloating{*panel, *rect});
  }
  if (op == "setStackOpen") {
    auto it = params.find("open");
    if (it == params.end() || !it->is_boolean()) return "open must be a boolean";
    return apply_operation(work, SetStackOpen{*panel, it->get<bool>()});
  }
  if (op == "resizeStack") {
    auto it = params.find("height");
    if (it == params.end()) return "height is required";
    std::optional<float> height;
    if (!it->is_null()) {
      if (!bounded(*it) || it->get<double>() < 0) return "height must be finite and bounded";
      height = static_cast<float>(it->get<double>());
    }
    return apply_operation(work, ResizeStack{*panel, height});
  }
  if (op == "move") {
    auto target = panel_member(params, "target", "target is required");
    if (!target) return target.error();
    auto placement = placement_member(params);
    if (!placement) return placement.error();
    return apply_operation(work, Move{*panel, *target, *placement});
  }
  return "operation must be open, close, activate, float, move, moveFloating, resizeSplit, setStackOpen or resizeStack";
}

}  // namespace

std::expected<Json, std::string> dock_operation(App& app, bool reset, const Json& params) {
  DockLayout work = app.docking;
  if (reset) {
    work = default_state();
    if (auto error = set_panel_open(work, PanelId::Inspector, app.right_panel.has_value())) return std::unexpected(*error);
  } else {
    if (auto error = set_panel_open(work, PanelId::Tools, app.left_dock_open)) return std::unexpected(*error);
    if (auto error = set_panel_open(work, PanelId::Inspector, app.right_panel.has_value())) return std::unexpected(*error);
    if (auto error = check_state(work)) return std::unexpected(*error);
    if (auto error = apply_request(work, params)) return std::unexpected(*error);
  }
  install(app, std::move(work));
  Json reply = Json::object();
  reply["docking"] = write_layout_json(app.docking);
  return reply;
}

}  // namespace quill::ui::control
