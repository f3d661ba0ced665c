// "ui.move", "ui.drag", "ui.type" and "ui.key": input that looks to the
// interface like the mouse and the keyboard.
#include <GLFW/glfw3.h>

#include <array>
#include <utility>

#include <fmt/format.h>

#include "ui/control/limits.hpp"
#include "ui/control/methods.hpp"

namespace quill::ui::control {

namespace {

// ImGui 1.86 and GLFW 3.3 have no key-name parser; these names match exactly.
constexpr std::pair<std::string_view, int> kNamedKeys[] = {
    {"Enter", GLFW_KEY_ENTER},        {"Escape", GLFW_KEY_ESCAPE},      {"Tab", GLFW_KEY_TAB},
    {"Backspace", GLFW_KEY_BACKSPACE}, {"Delete", GLFW_KEY_DELETE},      {"Insert", GLFW_KEY_INSERT},
    {"Home", GLFW_KEY_HOME},          {"End", GLFW_KEY_END},            {"PageUp", GLFW_KEY_PAGE_UP},
    {"PageDown", GLFW_KEY_PAGE_DOWN}, {"ArrowUp", GLFW_KEY_UP},         {"ArrowDown", GLFW_KEY_DOWN},
    {"ArrowLeft", GLFW_KEY_LEFT},     {"ArrowRight", GLFW_KEY_RIGHT},   {"Space", GLFW_KEY_SPACE},
    {"Minus", GLFW_KEY_MINUS},        {"Equals", GLFW_KEY_EQUAL},       {"Plus", GLFW_KEY_EQUAL},
    {"Comma", GLFW_KEY_COMMA},        {"Period", GLFW_KEY_PERIOD},      {"Slash", GLFW_KEY_SLASH},
    {"Backslash", GLFW_KEY_BACKSLASH}, {"Semicolon", GLFW_KEY_SEMICOLON}, {"Quote", GLFW_KEY_APOSTROPHE},
    {"Backtick", GLFW_KEY_GRAVE_ACCENT}, {"OpenBracket", GLFW_KEY_LEFT_BRACKET},
    {"CloseBracket", GLFW_KEY_RIGHT_BRACKET},
};

ExecOutcome queue(ControlCapture& capture, std::vector<InputBatch> batches, Json answer) {
  const std::uint32_t n = capture.push_input(std::move(batches));
  return AfterFrames{n, std::move(answer)};
}

shell::InputEvent event(shell::InputEvent e) { return e; }

}  // namespace

std::optional<int> key_code(std::string_view name) {
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return GLFW_KEY_A + (name[0] - 'A');
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return GLFW_KEY_0 + (name[0] - '0');
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 12 && name[1] != '0') return GLFW_KEY_F1 + (n - 1);
    return std::nullopt;
  }
  for (const auto& [key_name, code] : kNamedKeys)
    if (key_name == name) return code;
  return std::nullopt;
}

ExecOutcome method_move(ControlCapture& capture, const Json& params) {
  auto x = coordinate_param(params, "x");
  if (!x) return Failed{x.error()};
  auto y = coordinate_param(params, "y");
  if (!y) return Failed{y.error()};
  std::vector<InputBatch> batches;
  batches.push_back({event(shell::PointerMoved{*x, *y})});
  return queue(capture, std::move(batches), Json{{"moved", Json::array({float_json(*x), float_json(*y)})}});
}

ExecOutcome method_type(ControlCapture& capture, const Json& params) {
  auto text = string_param(params, "ui.type", "text");
  if (!text) return Failed{text.error()};
  std::vector<InputBatch> batches;
  batches.push_back({TypedText{std::move(*text)}});
  return queue(capture, std::move(batches), Json{{"typed", true}});
}

ExecOutcome method_key(ControlCapture& capture, const Json& params) {
  auto name = string_param(params, "ui.key", "key");
  if (!name) return Failed{name.error()};
  auto code = key_code(*name);
  if (!code)
    return Failed{fmt::format("ui.key: unknown key {} (ImGui key names: A, Enter, Escape, ArrowDown, F5, …)", quoted_text(*name))};
  auto modifiers = modifiers_param(params);
  if (!modifiers) return Failed{modifiers.error()};
  std::vector<InputBatch> batches;
  batches.push_back({event(shell::Key{*code, true, false, *modifiers})});
  batches.push_back({event(shell::Key{*code, false, false, *modifiers})});
  return queue(capture, std::move(batches), Json{{"key", *name}});
}

ExecOutcome method_drag(ControlCapture& capture, const Json& params) {
  auto from = point_param(params, "from");
  if (!from) return Failed{from.error()};
  auto to = point_param(params, "to");
  if (!to) return Failed{to.error()};
  const float dx = (*to)[0] - (*from)[0], dy = (*to)[1] - (*from)[1];
  if (!std::isfinite(dx) || !std::isfinite(dy)) return Failed{"ui.drag: from and to must be a finite distance apart, in points"};
  int steps = kDefaultDragSteps;
  if (auto it = params.find("steps"); it != params.end()) {
    if (it->is_number_unsigned()) steps = static_cast<int>(std::min<std::uint64_t>(it->get<std::uint64_t>(), kMaxDragSteps));
    else if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
      steps = static_cast<int>(std::min<std::int64_t>(it->get<std::int64_t>(), kMaxDragSteps));
    steps = std::max(steps, 1);
  }
  auto modifiers = modifiers_param(params);
  if (!modifiers) return Failed{modifiers.error()};
  auto button = button_param(params, "ui.drag");
  if (!button) return Failed{button.error()};
  const std::uint8_t m = *modifiers;
  auto with_modifiers = [&](InputBatch batch) {
    if (m) batch.insert(batch.begin(), ModifierState{m});
    return batch;
  };
  std::vector<InputBatch> batches;
  batches.push_back({event(shell::PointerMoved{(*from)[0], (*from)[1]})});
  batches.push_back(with_modifiers({event(shell::PointerButton{(*from)[0], (*from)[1], *button, true, m, 1})}));
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    batches.push_back(with_modifiers({event(shell::PointerMoved{(*from)[0] + dx * t, (*from)[1] + t * dy})}));
  }
  batches.push_back(with_modifiers({event(shell::PointerButton{(*to)[0], (*to)[1], *button, false, m, 1})}));
  if (m) batches.push_back({ModifierState{0}});
  Json answer{{"dragged", Json::array({Json::array({float_json((*from)[0]), float_json((*from)[1])}),
                                      Json::array({float_json((*to)[0]), float_json((*to)[1])})})}};
  return queue(capture, std::move(batches), std::move(answer));
}

}  // namespace quill::ui::control
