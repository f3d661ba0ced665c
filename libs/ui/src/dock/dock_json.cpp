// JSON form of the dock layout (written) and of dock operations (read).
// Objects print their members sorted by key; 32-bit floats are widened
// exactly, so 272 prints 272.0 and a non-finite value prints null.
#include "ui/dock/dock_json.hpp"

#include <array>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "ui/dock/docking.hpp"

namespace quill::ui::docking {

using Json = nlohmann::json;

namespace {

Json number(float value) { return std::isfinite(value) ? Json(static_cast<double>(value)) : Json(nullptr); }
Json optional_number(const std::optional<float>& value) { return value ? number(*value) : Json(nullptr); }

Json panel_json(PanelId panel) { return std::string(panel_name(panel)); }
Json optional_panel_json(const std::optional<PanelId>& panel) { return panel ? panel_json(*panel) : Json(nullptr); }

Json panels_json(const std::vector<PanelId>& panels) {
  Json list = Json::array();
  for (PanelId p : panels) list.push_back(panel_json(p));
  return list;
}

Json rect_json(const DockRect& r) { return Json::array({number(r.x), number(r.y), number(r.width), number(r.height)}); }

std::string_view zone_name(Zone zone) {
  constexpr std::array<std::string_view, 5> names{"Center", "Left", "Right", "Top", "Bottom"};
  return names[static_cast<std::size_t>(zone)];
}

Json location_json(const Location& location) {
  Json out = Json::object();
  out["anchor"] = optional_panel_json(location.anchor);
  out["floating"] = location.floating ? rect_json(*location.floating) : Json(nullptr);
  out["placement"] = write_placement_json(location.placement);
  out["sibling"] = panels_json(location.sibling);
  out["size"] = location.size ? write_split_size_json(*location.size) : Json(nullptr);
  out["stack"] = location.stack ? Json::array({location.stack->first, optional_number(location.stack->second)}) : Json(nullptr);
  return out;
}

std::string type_name(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a number";
  }
}

std::unexpected<std::string> wrong_type(const Json& value, std::string_view expected) {
  return std::unexpected(fmt::format("invalid type: {}, expected {}", type_name(value), expected));
}

// A variant given as an object with one member: its name and content.
std::expected<std::pair<std::string, const Json*>, std::string> variant_of(const Json& value, std::string_view what) {
  if (value.is_object()) {
    if (value.size() != 1) return std::unexpected(fmt::format("invalid value: an object with {} members, expected {} as an object with a single member", value.size(), what));
    return std::pair{value.begin().key(), &value.begin().value()};
  }
  if (value.is_string()) return std::pair{value.get<std::string>(), nullptr};
  return wrong_type(value, fmt::format("{} as a string or an object", what));
}

std::unexpected<std::string> unknown_variant(std::string_view name, std::string_view list) {
  return std::unexpected(fmt::format("unknown variant \"{}\", expected one of {}", name, list));
}

std::expected<float, std::string> read_float(const Json& value) {
  if (!value.is_number()) return wrong_type(value, "a number");
  return static_cast<float>(value.get<double>());
}

std::expected<bool, std::string> read_bool(const Json& value) {
  if (!value.is_boolean()) return wrong_type(value, "a boolean");
  return value.get<bool>();
}

const Json* member(const Json& object, std::string_view key) {
  auto it = object.find(std::string(key));
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

Json write_split_size_json(SplitSize size) {
  constexpr std::array<std::string_view, 3> kinds{"Ratio", "FixedFirst", "FixedSecond"};
  Json out = Json::object();
  out[std::string(kinds[static_cast<std::size_t>(size.kind)])] = number(size.value);
  return out;
}

Json write_placement_json(const Placement& placement) {
  Json out = Json::object();
  if (const Zone* zone = std::get_if<Zone>(&placement)) {
    out["Split"] = std::string(zone_name(*zone));
  } else {
    Json tab = Json::object();
    tab["before"] = optional_panel_json(std::get<TabPlacement>(placement).before);
    out["Tab"] = std::move(tab);
  }
  return out;
}

// Recursion is bounded: every written layout passed the 64-level check.
Json write_node_json(const DockNode& node) {
  Json out = Json::object();
  if (const auto* split = std::get_if<SplitNode>(&node.node)) {
    Json inner = Json::object();
    inner["axis"] = split->axis == Axis::Horizontal ? "Horizontal" : "Vertical";
    inner["first"] = write_node_json(*split->first);
    inner["second"] = write_node_json(*split->second);
    inner["size"] = write_split_size_json(split->size);
    out["Split"] = std::move(inner);
  } else if (const auto* tabs = std::get_if<TabsNode>(&node.node)) {
    Json inner = Json::object();
    inner["active"] = tabs->active;
    inner["panels"] = panels_json(tabs->panels);
    out["Tabs"] = std::move(inner);
  } else {
    Json entries = Json::array();
    for (const auto& entry : std::get<StackNode>(node.node).entries) {
      Json e = Json::object();
      e["height"] = optional_number(entry.height);
      e["open"] = entry.open;
      e["panel"] = panel_json(entry.panel);
      entries.push_back(std::move(e));
    }
    Json inner = Json::object();
    inner["entries"] = std::move(entries);
    out["Stack"] = std::move(inner);
  }
  return out;
}

Json write_layout_json(const DockLayout& state) {
  Json floating = Json::array();
  for (const auto& group : state.layout.floating) {
    Json g = Json::object();
    g["active"] = group.active;
    g["panels"] = panels_json(group.panels);
    g["rect"] = rect_json(group.rect);
    floating.push_back(std::move(g));
  }
  Json layout = Json::object();
  layout["floating"] = std::move(floating);
  layout["root"] = state.layout.root ? write_node_json(*state.layout.root) : Json(nullptr);
  Json hidden = Json::array();
  for (const auto& [panel, location] : state.hidden) hidden.push_back(Json::array({panel_json(panel), location_json(location)}));
  Json out = Json::object();
  out["hidden"] = std::move(hidden);
  out["layout"] = std::move(layout);
  return out;
}

std::expected<PanelId, std::string> read_panel_json(const Json& value) {
  auto variant = variant_of(value, "a panel");
  if (!variant) return std::unexpected(variant.error());
  const auto& [name, content] = *variant;
  auto panel = parse_panel_id(name);
  if (!panel) return unknown_variant(name, "canvas, tools, inspector");
  if (content && !content->is_null()) return wrong_type(*content, "null");
  return *panel;
}

std::expected<SplitSize, std::string> read_split_size_json(const Json& value) {
  auto variant = variant_of(value, "a split size");
  if (!variant) return std::unexpected(variant.error());
  const auto& [name, content] = *variant;
  SizeKind kind;
  if (name == "Ratio") kind = SizeKind::Ratio;
  else if (name == "FixedFirst") kind = SizeKind::FixedFirst;
  else if (name == "FixedSecond") kind = SizeKind::FixedSecond;
  else return unknown_variant(name, "Ratio, FixedFirst, FixedSecond");
  if (!content) return wrong_type(value, "a split size with its number");
  auto v = read_float(*content);
  if (!v) return std::unexpected(v.error());
  return SplitSize{kind, *v};
}

std::expected<Placement, std::string> read_placement_json(const Json& value) {
  auto variant = variant_of(value, "a placement");
  if (!variant) return std::unexpected(variant.error());
  const auto& [name, content] = *variant;
  if (name == "Tab") {
    if (!content || !content->is_object()) return wrong_type(content ? *content : value, "the Tab placement as an object");
    const Json* before = member(*content, "before");
    if (!before || before->is_null()) return Placement{TabPlacement{}};
    auto panel = read_panel_json(*before);
    if (!panel) return std::unexpected(panel.error());
    return Placement{TabPlacement{*panel}};
  }
  if (name != "Split") return unknown_variant(name, "Tab, Split");
  if (!content) return wrong_type(value, "the Split placement with its zone");
  auto zone = variant_of(*content, "a zone");
  if (!zone) return std::unexpected(zone.error());
  constexpr std::array<std::string_view, 5> names{"Center", "Left", "Right", "Top", "Bottom"};
  for (std::size_t i = 0; i < names.size(); ++i)
    if (zone->first == names[i]) {
      if (zone->second && !zone->second->is_null()) return wrong_type(*zone->second, "null");
      return Placement{static_cast<Zone>(i)};
    }
  return unknown_variant(zone->first, "Center, Left, Right, Top, Bottom");
}

std::expected<DockRect, std::string> read_rect_json(const Json& value) {
  if (!value.is_array()) return wrong_type(value, "a rectangle as an array of four numbers");
  if (value.size() != 4)
    return std::unexpected(fmt::format("invalid length {}, expected a rectangle of 4 numbers", value.size()));
  std::array<float, 4> v{};
  for (std::size_t i = 0; i < 4; ++i) {
    auto f = read_float(value[i]);
    if (!f) return std::unexpected(f.error());
    v[i] = *f;
  }
  return DockRect{v[0], v[1], v[2], v[3]};
}

std::expected<std::vector<Side>, std::string> read_path_json(const Json& value) {
  if (!value.is_array()) return wrong_type(value, "a split path as an array of booleans");
  std::vector<Side> path;
  for (const Json& step : value) {
    if (!step.is_boolean()) return wrong_type(step, "a boolean");
    path.push_back(step.get<bool>() ? Side::Second : Side::First);
  }
  return path;
}

std::expected<DockOperation, std::string> read_operation_json(const Json& value) {
  constexpr std::string_view kNames =
      "Move, Float, Close, Activate, Open, OpenAt, MoveFloating, ResizeSplit, SetStackOpen, ResizeStack";
  auto variant = variant_of(value, "a dock operation");
  if (!variant) return std::unexpected(variant.error());
  const auto& [name, content] = *variant;
  const bool known = name == "Move" || name == "Float" || name == "Close" || name == "Activate" || name == "Open" ||
                     name == "OpenAt" || name == "MoveFloating" || name == "ResizeSplit" || name == "SetStackOpen" ||
                     name == "ResizeStack";
  if (!known) return unknown_variant(name, kNames);
  if (!content) return wrong_type(value, fmt::format("the {} operation as an object", name));
  if (!content->is_object()) return wrong_type(*content, fmt::format("the {} operation as an object", name));
  const Json& body = *content;
  // Required members are reported in their declared order, so each is looked up before any is read.
  auto need = [&](std::initializer_list<std::string_view> keys) -> std::optional<std::string> {
    for (std::string_view key : keys)
      if (!member(body, key)) return fmt::format("missing member \"{}\"", key);
    return std::nullopt;
  };
  auto panel_of = [&](std::string_view key) { return read_panel_json(*member(body, key)); };
#define QUILL_DOCK_TRY(var, expr)                          \
  auto var = (expr);                                       \
  if (!var) return std::unexpected(var.error())
  if (name == "Move" || name == "OpenAt") {
    if (auto error = need({"panel", "anchor", "placement"})) return std::unexpected(*error);
    QUILL_DOCK_TRY(panel, panel_of("panel"));
    QUILL_DOCK_TRY(anchor, panel_of("anchor"));
    QUILL_DOCK_TRY(placement, read_placement_json(*member(body, "placement")));
    if (name == "Move") return DockOperation{Move{*panel, *anchor, *placement}};
    return DockOperation{OpenAt{*panel, *anchor, *placement}};
  }
  if (name == "Float" || name == "MoveFloating") {
    if (auto error = need({"panel", "rect"})) return std::unexpected(*error);
    QUILL_DOCK_TRY(panel, panel_of("panel"));
    QUILL_DOCK_TRY(rect, read_rect_json(*member(body, "rect")));
    if (name == "Float") return DockOperation{Float{*panel, *rect}};
    return DockOperation{MoveFloating{*panel, *rect}};
  }
  if (name == "ResizeSplit") {
    if (auto error = need({"path", "size"})) return std::unexpected(*error);
    QUILL_DOCK_TRY(path, read_path_json(*member(body, "path")));
    QUILL_DOCK_TRY(size, read_split_size_json(*member(body, "size")));
    return DockOperation{ResizeSplit{std::move(*path), *size}};
  }
  if (auto error = need({"panel"})) return std::unexpected(*error);
  QUILL_DOCK_TRY(panel, panel_of("panel"));
  if (name == "Close") return DockOperation{Close{*panel}};
  if (name == "Activate") return DockOperation{Activate{*panel}};
  if (name == "Open") {
    const Json* anchor = member(body, "anchor");
    if (!anchor || anchor->is_null()) return DockOperation{Open{*panel, std::nullopt}};
    QUILL_DOCK_TRY(target, read_panel_json(*anchor));
    return DockOperation{Open{*panel, *target}};
  }
  if (name == "SetStackOpen") {
    if (auto error = need({"open"})) return std::unexpected(*error);
    QUILL_DOCK_TRY(open, read_bool(*member(body, "open")));
    return DockOperation{SetStackOpen{*panel, *open}};
  }
  const Json* height = member(body, "height");
  if (!height || height->is_null()) return DockOperation{ResizeStack{*panel, std::nullopt}};
  QUILL_DOCK_TRY(h, read_float(*height));
  return DockOperation{ResizeStack{*panel, *h}};
#undef QUILL_DOCK_TRY
}

}  // namespace quill::ui::docking
