// "ui.inspect", "ui.click" and "ui.focus": the widget tree of the last frame.
#include <algorithm>

#include <cos/text_helpers.hpp>
#include <fmt/format.h>
#include <forms/unicode.hpp>

#include "ui/control/limits.hpp"
#include "ui/control/methods.hpp"

namespace quill::ui::control {

namespace {

std::string lower(std::string_view text) { return forms::unicode::to_lower(text); }


const char* toggle_word(Toggle t) {
  switch (t) {
    case Toggle::True: return "true";
    case Toggle::Mixed: return "mixed";
    case Toggle::False: break;
  }
  return "false";
}

Json widget_record(const WidgetNode& node, std::size_t depth, bool focused) {
  Json record = Json::object();
  record["id"] = std::to_string(node.id);
  record["role"] = node.role;
  record["depth"] = depth;
  record["enabled"] = !node.disabled;
  record["clickable"] = node.clickable;
  record["focusable"] = node.focusable;
  if (node.label) record["label"] = *node.label;
  if (node.value) record["value"] = *node.value;
  if (node.description) record["description"] = *node.description;
  if (node.rect) {
    Json rect = Json::array();
    for (float v : *node.rect) rect.push_back(float_json(v));
    record["rect"] = std::move(rect);
  }
  if (node.toggled) record["toggled"] = toggle_word(*node.toggled);
  if (node.selected) record["selected"] = *node.selected;
  if (focused) record["focused"] = true;
  return record;
}

std::string label_or_unlabelled(const WidgetNode& node) { return node.label ? *node.label : "unlabelled"; }

Json label_json(const WidgetNode& node) { return node.label ? Json(*node.label) : Json(nullptr); }

}  // namespace

ExecOutcome method_inspect(ControlCapture& capture, const Json& params) {
  std::optional<std::string> query, role;
  std::optional<bool> focused;
  std::size_t limit = kDefaultInspectLimit;
  if (params.is_object()) {
    if (auto it = params.find("query"); it != params.end() && it->is_string()) query = lower(it->get<std::string>());
    if (auto it = params.find("role"); it != params.end() && it->is_string()) role = lower(it->get<std::string>());
    if (auto it = params.find("focused"); it != params.end() && it->is_boolean()) focused = it->get<bool>();
    if (auto it = params.find("limit"); it != params.end() && (it->is_number_unsigned() || it->is_number_integer())) {
      if (it->is_number_unsigned()) limit = static_cast<std::size_t>(it->get<std::uint64_t>());
      else if (it->get<std::int64_t>() >= 0) limit = static_cast<std::size_t>(it->get<std::int64_t>());
    }
  }
  return capture.with_snapshot([&](const WidgetSnapshot& tree) -> ExecOutcome {
    Json list = Json::array();
    std::size_t count = 0;
    if (tree.root) {
      std::vector<std::pair<std::uint64_t, std::size_t>> stack{{*tree.root, 0}};
      while (!stack.empty()) {
        auto [id, depth] = stack.back();
        stack.pop_back();
        auto it = tree.nodes.find(id);
        if (it == tree.nodes.end()) continue;
        const WidgetNode& node = it->second;
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
          stack.emplace_back(*child, depth + 1);
        if (id == *tree.root) continue;
        const bool is_focus = tree.focus && *tree.focus == id;
        if (role && lower(node.role) != *role) continue;
        if (query) {
          std::string text = node.label.value_or("") + " " + node.value.value_or("") + " " + node.description.value_or("");
          if (lower(text).find(*query) == std::string::npos) continue;
        }
        if (focused && is_focus != *focused) continue;
        ++count;
        if (list.size() < limit) list.push_back(widget_record(node, depth, is_focus));
      }
    }
    Json answer = Json::object();
    const bool truncated = list.size() < count;
    answer["widgets"] = std::move(list);
    answer["count"] = count;
    answer["truncated"] = truncated;
    return AnswerNow{std::move(answer)};
  });
}

ExecOutcome method_click(ControlCapture& capture, const Json& params) {
  if (params.is_object()) {
    auto x = params.find("x"), y = params.find("y");
    if (x != params.end() && y != params.end() && x->is_number() && y->is_number()) {
      const float fx = static_cast<float>(x->get<double>()), fy = static_cast<float>(y->get<double>());
      if (!std::isfinite(fx)) return Failed{"ui.click: x must be a finite coordinate in points"};
      if (!std::isfinite(fy)) return Failed{"ui.click: y must be a finite coordinate in points"};
      auto button = button_param(params, "ui.click");
      if (!button) return Failed{button.error()};
      std::vector<InputBatch> batches;
      batches.push_back({shell::InputEvent{shell::PointerMoved{fx, fy}}});
      batches.push_back({shell::InputEvent{shell::PointerButton{fx, fy, *button, true, 0, 1}},
                         shell::InputEvent{shell::PointerButton{fx, fy, *button, false, 0, 1}}});
      const std::uint32_t n = capture.push_input(std::move(batches));
      return AfterFrames{n, Json{{"clicked", Json::array({float_json(fx), float_json(fy)})}}};
    }
  }
  const Json none;
  const Json& id_param = params.is_object() && params.contains("id") ? params["id"] : none;
  const bool has_id = params.is_object() && params.contains("id");
  const Json* label_param = params.is_object() && params.contains("label") && params["label"].is_string()
                                ? &params["label"] : nullptr;
  if (!has_id && !label_param) return Failed{"ui.click: pass id, label, or x and y"};

  std::optional<std::pair<std::uint64_t, Json>> target;
  auto found = capture.with_snapshot([&](const WidgetSnapshot& tree) -> std::optional<Failed> {
    std::uint64_t id = 0;
    if (has_id) {
      auto parsed = widget_id(id_param);
      if (!parsed) return Failed{"ui.click: id must be a widget id from ui.inspect"};
      id = *parsed;
      if (!tree.nodes.contains(id)) return Failed{fmt::format("ui.click: no widget with id {} on screen (run ui.inspect again)", id)};
    } else {
      const std::string& label = label_param->get_ref<const std::string&>();
      const std::string wanted = lower(label);
      std::vector<std::uint64_t> matches;
      for (const auto& [node_id, node] : tree.nodes)
        if (node_id != kRootNode && node.clickable && !node.disabled && node.label && lower(*node.label) == wanted)
          matches.push_back(node_id);
      if (matches.empty())
        return Failed{fmt::format("ui.click: no enabled clickable widget labelled {} (try ui.inspect with query)", quoted_text(label))};
      if (matches.size() > 1)
        return Failed{fmt::format("ui.click: {} widgets are labelled {}; click one by id", matches.size(), quoted_text(label))};
      id = matches.front();
    }
    const WidgetNode& node = tree.nodes.at(id);
    if (node.disabled) return Failed{fmt::format("ui.click: widget {} ({}) is disabled", id, label_or_unlabelled(node))};
    target.emplace(id, label_json(node));
    return std::nullopt;
  });
  if (found) return *found;
  std::vector<InputBatch> batches;
  batches.push_back({WidgetAction{WidgetAction::Kind::Click, target->first}});
  const std::uint32_t n = capture.push_input(std::move(batches));
  Json answer = Json::object();
  answer["clicked"] = std::to_string(target->first);
  answer["label"] = std::move(target->second);
  return AfterFrames{n, std::move(answer)};
}

ExecOutcome method_focus(ControlCapture& capture, const Json& params) {
  static constexpr std::string_view kAllowed[] = {"id", "label"};
  if (auto error = check_params(params, "ui.focus", kAllowed)) return Failed{*error};
  const bool has_id = params.contains("id"), has_label = params.contains("label");
  if (has_id && has_label) return Failed{"ui.focus: pass exactly one widget id or label"};
  std::optional<std::uint64_t> by_id;
  if (has_id) {
    by_id = widget_id(params["id"]);
    if (!by_id) return Failed{"ui.focus: id must be a widget id from ui.inspect"};
  } else if (!has_label || !params["label"].is_string()) {
    return Failed{"ui.focus: pass exactly one widget id or label"};
  }
  std::uint64_t id = 0;
  auto failed = capture.with_snapshot([&](const WidgetSnapshot& tree) -> std::optional<Failed> {
    if (by_id) {
      id = *by_id;
    } else {
      const std::string& label = params["label"].get_ref<const std::string&>();
      std::vector<std::uint64_t> matches;
      for (const auto& [node_id, node] : tree.nodes)
        if (node_id != kRootNode && node.focusable && !node.disabled && node.label && rt::equals_ascii_folded(*node.label, label))
          matches.push_back(node_id);
      if (matches.empty()) return Failed{fmt::format("ui.focus: no enabled focusable widget labelled {}", quoted_text(label))};
      if (matches.size() > 1)
        return Failed{fmt::format("ui.focus: {} widgets are labelled {}; use a widget id", matches.size(), quoted_text(label))};
      id = matches.front();
    }
    auto it = tree.nodes.find(id);
    if (it == tree.nodes.end()) return Failed{fmt::format("ui.focus: no widget with id {} on screen (run ui.inspect again)", id)};
    if (it->second.disabled || !it->second.focusable) return Failed{fmt::format("ui.focus: widget {} is disabled or not focusable", id)};
    return std::nullopt;
  });
  if (failed) return *failed;
  std::vector<InputBatch> batches;
  batches.push_back({WidgetAction{WidgetAction::Kind::Focus, id}});
  const std::uint32_t n = capture.push_input(std::move(batches));
  return AfterFrames{n, Json{{"focus_requested", std::to_string(id)}}};
}

}  // namespace quill::ui::control
