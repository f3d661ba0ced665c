// The window's rules over the dock layout and its default arrangement.
#include "ui/dock/docking.hpp"

#include <algorithm>

#include "ui/app.hpp"

namespace quill::ui::docking {

namespace {

constexpr std::size_t kMaxHidden = 3;

bool splits_beside(const Placement& placement) {
  const Zone* zone = std::get_if<Zone>(&placement);
  return zone && *zone != Zone::Center;
}

// A tab group holding the document view with anything else, or a stack entry for it.
Outcome canvas_rules(const DockNode& node) {
  if (const auto* split = std::get_if<SplitNode>(&node.node)) {
    if (auto error = canvas_rules(*split->first)) return error;
    return canvas_rules(*split->second);
  }
  if (const auto* tabs = std::get_if<TabsNode>(&node.node)) {
    const bool has = std::find(tabs->panels.begin(), tabs->panels.end(), PanelId::Canvas) != tabs->panels.end();
    if (has && tabs->panels.size() != 1) return "The document view cannot share a tab group";
    return std::nullopt;
  }
  for (const auto& entry : std::get<StackNode>(node.node).entries)
    if (entry.panel == PanelId::Canvas) return "The document view cannot be collapsed";
  return std::nullopt;
}

void forget(DockLayout& state, PanelId panel) {
  std::erase_if(state.hidden, [&](const auto& entry) { return entry.first == panel; });
}

}  // namespace

DockLayout default_state() {
  DockLayout state;
  state.layout.root = split_horizontal(
      SplitSize{SizeKind::FixedFirst, 272.0f}, tabs_of(PanelId::Tools),
      split_horizontal(SplitSize{SizeKind::FixedSecond, 330.0f}, tabs_of(PanelId::Canvas), tabs_of(PanelId::Inspector)));
  return state;
}

Outcome check_state(const DockLayout& state) {
  if (auto error = validate(state.layout)) return message(*error);
  const std::vector<PanelId> docked = collect_panels(state.layout);
  auto is_docked = [&](PanelId p) { return std::find(docked.begin(), docked.end(), p) != docked.end(); };
  if (!is_docked(PanelId::Canvas) || state.hidden.size() > kMaxHidden)
    return "The panel layout must contain its document view and bounded hidden panels";
  for (const auto& group : state.layout.floating)
    if (std::find(group.panels.begin(), group.panels.end(), PanelId::Canvas) != group.panels.end())
      return "The document view cannot float";
  if (state.layout.root)
    if (auto error = canvas_rules(*state.layout.root)) return error;
  for (std::size_t i = 0; i < state.hidden.size(); ++i) {
    const auto& [panel, location] = state.hidden[i];
    const bool repeated = std::any_of(state.hidden.begin(), state.hidden.begin() + static_cast<std::ptrdiff_t>(i),
                                      [&](const auto& earlier) { return earlier.first == panel; });
    if (panel == PanelId::Canvas || is_docked(panel) || repeated)
      return "A hidden panel has an invalid or duplicate identity";
    if (location.anchor == PanelId::Canvas && !splits_beside(location.placement))
      return "A hidden panel cannot restore over the document view";
    Layout trial = state.layout;
    if (auto error = restore(trial, panel, location); error && *error != DockError::DestinationGone)
      return message(*error);
  }
  return std::nullopt;
}

Outcome apply_operation(DockLayout& state, const DockOperation& operation) {
  if (auto error = check_state(state)) return error;
  DockLayout work = state;
  if (const auto* close = std::get_if<Close>(&operation)) {
    auto place = location_of(work.layout, close->panel);
    if (!place) return message(place.error());
    forget(work, close->panel);
    work.hidden.emplace_back(close->panel, std::move(*place));
  } else if (const auto* open = std::get_if<Open>(&operation)) {
    forget(work, open->panel);
  } else if (const auto* open_at = std::get_if<OpenAt>(&operation)) {
    forget(work, open_at->panel);
  }
  if (auto error = apply_permitted(work.layout, operation)) return message(*error);
  if (auto error = check_state(work)) return error;
  state = std::move(work);
  return std::nullopt;
}

Outcome set_panel_open(DockLayout& state, PanelId panel, bool open) {
  if (contains(state.layout, panel) == open) return std::nullopt;
  if (!open) return apply_operation(state, Close{panel});
  if (auto error = check_state(state)) return error;
  DockLayout work = state;
  std::optional<Location> remembered;
  for (const auto& [hidden_panel, location] : work.hidden)
    if (hidden_panel == panel) {
      remembered = location;
      break;
    }
  forget(work, panel);
  if (remembered && remembered->floating && remembered->anchor) {
    const PanelId anchor = *remembered->anchor;
    const bool floats = std::any_of(work.layout.floating.begin(), work.layout.floating.end(), [&](const Floating& g) {
      return std::find(g.panels.begin(), g.panels.end(), anchor) != g.panels.end();
    });
    if (!floats) {
      remembered->anchor.reset();
      remembered->placement = TabPlacement{};
    }
  }
  const bool restored = remembered && !restore(work.layout, panel, *remembered);
  if (!restored) {
    const Zone side = panel == PanelId::Tools ? Zone::Left : Zone::Right;
    if (auto error = apply_permitted(work.layout, OpenAt{panel, PanelId::Canvas, side})) return message(*error);
  }
  if (auto error = check_state(work)) return error;
  state = std::move(work);
  return std::nullopt;
}

std::expected<PanelId, std::string> parse_panel_id(std::string_view text) {
  if (text == "canvas") return PanelId::Canvas;
  if (text == "tools") return PanelId::Tools;
  if (text == "inspector") return PanelId::Inspector;
  return std::unexpected("Unknown panel: " + std::string(text));
}

std::string_view panel_name(PanelId panel) {
  switch (panel) {
    case PanelId::Canvas: return "canvas";
    case PanelId::Tools: return "tools";
    case PanelId::Inspector: return "inspector";
  }
  return "canvas";
}

bool tools_on_right(const DockLayout& state) {
  const Layout& layout = state.layout;
  if (!validate(layout)) {
    for (const auto& group : layout.floating)
      if (std::find(group.panels.begin(), group.panels.end(), PanelId::Tools) != group.panels.end()) return false;
    if (layout.root) {
      std::vector<PanelId> in_tree = collect_panels(Layout{layout.root, {}});
      if (std::find(in_tree.begin(), in_tree.end(), PanelId::Tools) != in_tree.end()) {
        auto place = location_of(layout, PanelId::Tools);
        return place && place->placement == Placement{Zone::Right};
      }
    }
  }
  for (const auto& [panel, location] : state.hidden)
    if (panel == PanelId::Tools) return location.placement == Placement{Zone::Right};
  return false;
}

Outcome set_tools_side(DockLayout& state, bool right) {
  const bool was_open = contains(state.layout, PanelId::Tools);
  if (auto error = set_panel_open(state, PanelId::Tools, true)) return error;
  const PanelId target = right && contains(state.layout, PanelId::Inspector) ? PanelId::Inspector : PanelId::Canvas;
  if (auto error = apply_operation(state, Move{PanelId::Tools, target, right ? Zone::Right : Zone::Left})) return error;
  if (!was_open && contains(state.layout, PanelId::Tools)) return set_panel_open(state, PanelId::Tools, false);
  return std::nullopt;
}

void install(App& app, DockLayout state) {
  app.left_dock_open = contains(state.layout, PanelId::Tools);
  const bool inspector = contains(state.layout, PanelId::Inspector);
  if (!inspector && app.right_panel) {
    if (app.mode == WorkspaceMode::Read) app.previous_right_panel.reset();
    if (*app.right_panel == PanelKind::Comments) app.comments_panel_closed = true;
    app.right_panel_closed = true;
    app.right_panel.reset();
  } else if (inspector && !app.right_panel) {
    if (app.mode == WorkspaceMode::Read) app.previous_right_panel.reset();
    app.comments_panel_closed = false;
    app.right_panel_closed = false;
    app.right_panel = PanelKind::Comments;
  }
  app.docking = std::move(state);
}

}  // namespace quill::ui::docking
