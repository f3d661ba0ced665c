// The dock layout model: validation, walks and the tree edits. Validation
// walks with an explicit work list so a hostile deep tree cannot exhaust
// the stack; the edits recurse, but they only run on validated layouts
// (at most 64 levels).
#include "ui/dock/layout.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "ui/dock/limits.hpp"

namespace quill::ui::docking {

std::string message(DockError error) {
  switch (error) {
    case DockError::LimitExceeded: return "docking layout exceeds its size or depth limit";
    case DockError::DuplicatePanel: return "panel occurs in more than one docking location";
    case DockError::SourceMissing: return "source panel is not present in the docking layout";
    case DockError::DestinationGone: return "docking destination is no longer present";
    case DockError::ActiveOutOfBounds: return "active docking tab is out of bounds";
    case DockError::InvalidGeometry: return "docking geometry is not finite and bounded";
    case DockError::UnsupportedPlacement: return "docking destination does not support this placement";
    case DockError::NotAllowed: return "this panel does not allow the requested docking operation";
  }
  return {};
}

SplitNode::SplitNode(Axis a, SplitSize s, DockNode f, DockNode sec)
    : axis(a), size(s), first(std::make_unique<DockNode>(std::move(f))),
      second(std::make_unique<DockNode>(std::move(sec))) {}
SplitNode::SplitNode(const SplitNode& other)
    : axis(other.axis), size(other.size),
      first(other.first ? std::make_unique<DockNode>(*other.first) : nullptr),
      second(other.second ? std::make_unique<DockNode>(*other.second) : nullptr) {}
SplitNode& SplitNode::operator=(const SplitNode& other) {
  if (this != &other) *this = SplitNode(other);
  return *this;
}
SplitNode::~SplitNode() = default;
bool SplitNode::operator==(const SplitNode& other) const {
  auto same = [](const std::unique_ptr<DockNode>& a, const std::unique_ptr<DockNode>& b) {
    return (!a && !b) || (a && b && *a == *b);
  };
  return axis == other.axis && size == other.size && same(first, other.first) && same(second, other.second);
}

DockNode tabs_of(PanelId panel) { return DockNode{TabsNode{{panel}, 0}}; }
DockNode split_horizontal(SplitSize size, DockNode first, DockNode second) {
  return DockNode{SplitNode(Axis::Horizontal, size, std::move(first), std::move(second))};
}

namespace {

bool in_range(float v, float bound) { return !std::isnan(v) && v >= 0.0f && v <= bound; }

bool size_ok(SplitSize size) {
  if (!std::isfinite(size.value) || size.value < 0.0f) return false;
  return size.value <= (size.kind == SizeKind::Ratio ? 1.0f : kMaxGeometry);
}

bool rect_ok(const DockRect& r) {
  auto coordinate = [](float v) { return std::isfinite(v) && std::fabs(v) <= kMaxGeometry; };
  auto extent = [](float v) { return std::isfinite(v) && v > 0.0f && v <= kMaxGeometry; };
  return coordinate(r.x) && coordinate(r.y) && extent(r.width) && extent(r.height);
}

struct Seen {
  std::unordered_set<std::uint8_t> panels;
  DockResult add(PanelId panel) {
    if (panels.size() >= kMaxPanels) return DockError::LimitExceeded;
    if (!panels.insert(static_cast<std::uint8_t>(panel)).second) return DockError::DuplicatePanel;
    return std::nullopt;
  }
};

bool holds(const std::vector<PanelId>& panels, PanelId panel) {
  return std::find(panels.begin(), panels.end(), panel) != panels.end();
}

std::vector<PanelId> leaf_panels(const DockNode& node) {
  if (const auto* tabs = std::get_if<TabsNode>(&node.node)) return tabs->panels;
  std::vector<PanelId> out;
  if (const auto* stack = std::get_if<StackNode>(&node.node))
    for (const auto& entry : stack->entries) out.push_back(entry.panel);
  return out;
}

void collect_node(const DockNode& node, std::vector<PanelId>& out) {
  if (const auto* split = std::get_if<SplitNode>(&node.node)) {
    collect_node(*split->first, out);
    collect_node(*split->second, out);
    return;
  }
  for (PanelId p : leaf_panels(node)) out.push_back(p);
}

bool node_same_group(const DockNode& node, PanelId a, PanelId b) {
  if (const auto* split = std::get_if<SplitNode>(&node.node))
    return node_same_group(*split->first, a, b) || node_same_group(*split->second, a, b);
  auto panels = leaf_panels(node);
  return holds(panels, a) && holds(panels, b);
}

StackEntry* stack_entry(DockNode& node, PanelId panel) {
  if (auto* split = std::get_if<SplitNode>(&node.node)) {
    if (auto* found = stack_entry(*split->first, panel)) return found;
    return stack_entry(*split->second, panel);
  }
  if (auto* stack = std::get_if<StackNode>(&node.node))
    for (auto& entry : stack->entries)
      if (entry.panel == panel) return &entry;
  return nullptr;
}

// Removes the panel at index i from a group and keeps the shown tab where it can.
void remove_from_group(std::vector<PanelId>& panels, std::size_t& active, std::size_t i) {
  std::optional<PanelId> shown;
  if (active < panels.size()) shown = panels[active];
  panels.erase(panels.begin() + static_cast<std::ptrdiff_t>(i));
  if (panels.empty()) return;
  auto it = shown ? std::find(panels.begin(), panels.end(), *shown) : panels.end();
  active = it != panels.end() ? static_cast<std::size_t>(it - panels.begin()) : std::min(i, panels.size() - 1);
}

std::optional<DockNode> prune(DockNode node, PanelId panel, std::optional<StackEntry>& out) {
  if (auto* tabs = std::get_if<TabsNode>(&node.node)) {
    auto it = std::find(tabs->panels.begin(), tabs->panels.end(), panel);
    if (it != tabs->panels.end()) {
      out = StackEntry{panel, true, std::nullopt};
      remove_from_group(tabs->panels, tabs->active, static_cast<std::size_t>(it - tabs->panels.begin()));
    }
    if (tabs->panels.empty()) return std::nullopt;
    return node;
  }
  if (auto* stack = std::get_if<StackNode>(&node.node)) {
    auto it = std::find_if(stack->entries.begin(), stack->entries.end(), [&](const StackEntry& e) { return e.panel == panel; });
    if (it != stack->entries.end()) {
      out = *it;
      stack->entries.erase(it);
    }
    if (stack->entries.empty()) return std::nullopt;
    return node;
  }
  auto& split = std::get<SplitNode>(node.node);
  auto first = prune(std::move(*split.first), panel, out);
  auto second = prune(std::move(*split.second), panel, out);
  if (first && second) {
    *split.first = std::move(*first);
    *split.second = std::move(*second);
    return node;
  }
  if (first) return first;
  return second;
}

std::optional<StackEntry> take(Layout& layout, PanelId panel) {
  std::optional<StackEntry> out;
  if (layout.root) layout.root = prune(std::move(*layout.root), panel, out);
  if (out) return out;
  for (auto& group : layout.floating) {
    auto it = std::find(group.panels.begin(), group.panels.end(), panel);
    if (it == group.panels.end()) continue;
    remove_from_group(group.panels, group.active, static_cast<std::size_t>(it - group.panels.begin()));
    out = StackEntry{panel, true, std::nullopt};
    break;
  }
  std::erase_if(layout.floating, [](const Floating& g) { return g.panels.empty(); });
  return out;
}

// Where a panel joins a group: after the target for a center split, before
// `before` when it is in the group, else at the end.
std::size_t join_position(const std::vector<PanelId>& panels, PanelId target, const Placement& placement) {
  if (std::holds_alternative<Zone>(placement)) {
    auto it = std::find(panels.begin(), panels.end(), target);
    return static_cast<std::size_t>(it - panels.begin()) + 1;
  }
  const auto& tab = std::get<TabPlacement>(placement);
  if (tab.before) {
    auto it = std::find(panels.begin(), panels.end(), *tab.before);
    if (it != panels.end()) return static_cast<std::size_t>(it - panels.begin());
  }
  return panels.size();
}

bool insert_node(DockNode& node, const StackEntry& entry, PanelId target, const Placement& placement) {
  if (auto* split = std::get_if<SplitNode>(&node.node))
    return insert_node(*split->first, entry, target, placement) || insert_node(*split->second, entry, target, placement);
  if (!holds(leaf_panels(node), target)) return false;
  if (const Zone* zone = std::get_if<Zone>(&placement); zone && *zone != Zone::Center) {
    const Axis axis = (*zone == Zone::Top || *zone == Zone::Bottom) ? Axis::Vertical : Axis::Horizontal;
    const bool before = *zone == Zone::Left || *zone == Zone::Top;
    DockNode old = std::move(node);
    DockNode fresh = tabs_of(entry.panel);
    node = before ? DockNode{SplitNode(axis, SplitSize{}, std::move(fresh), std::move(old))}
                  : DockNode{SplitNode(axis, SplitSize{}, std::move(old), std::move(fresh))};
    return true;
  }
  if (auto* tabs = std::get_if<TabsNode>(&node.node)) {
    const std::size_t at = join_position(tabs->panels, target, placement);
    tabs->panels.insert(tabs->panels.begin() + static_cast<std::ptrdiff_t>(at), entry.panel);
    tabs->active = at;
  } else {
    auto& stack = std::get<StackNode>(node.node);
    std::vector<PanelId> panels = leaf_panels(node);
    const std::size_t at = join_position(panels, target, placement);
    stack.entries.insert(stack.entries.begin() + static_cast<std::ptrdiff_t>(at), entry);
  }
  return true;
}

DockResult insert(Layout& layout, const StackEntry& entry, PanelId target, const Placement& placement) {
  for (auto& group : layout.floating) {
    if (!holds(group.panels, target)) continue;
    if (const Zone* zone = std::get_if<Zone>(&placement); zone && *zone != Zone::Center)
      return DockError::UnsupportedPlacement;
    const std::size_t at = join_position(group.panels, target, placement);
    group.panels.insert(group.panels.begin() + static_cast<std::ptrdiff_t>(at), entry.panel);
    group.active = at;
    return std::nullopt;
  }
  if (!layout.root || !insert_node(*layout.root, entry, target, placement)) return DockError::DestinationGone;
  return std::nullopt;
}

bool activate_node(DockNode& node, PanelId panel) {
  if (auto* split = std::get_if<SplitNode>(&node.node))
    return activate_node(*split->first, panel) || activate_node(*split->second, panel);
  if (auto* tabs = std::get_if<TabsNode>(&node.node)) {
    auto it = std::find(tabs->panels.begin(), tabs->panels.end(), panel);
    if (it == tabs->panels.end()) return false;
    tabs->active = static_cast<std::size_t>(it - tabs->panels.begin());
    return true;
  }
  if (auto* entry = stack_entry(node, panel)) {
    entry->open = true;
    return true;
  }
  return false;
}

std::optional<Location> node_location(const DockNode& node, PanelId panel) {
  if (const auto* split = std::get_if<SplitNode>(&node.node)) {
    bool in_first = true;
    auto found = node_location(*split->first, panel);
    if (!found) {
      in_first = false;
      found = node_location(*split->second, panel);
    }
    if (!found || found->anchor) return found;
    const DockNode& other = in_first ? *split->second : *split->first;
    std::vector<PanelId> others;
    collect_node(other, others);
    if (others.empty()) return found;
    found->anchor = others.front();
    found->sibling = std::move(others);
    found->size = split->size;
    const bool horizontal = split->axis == Axis::Horizontal;
    found->placement = horizontal ? (in_first ? Zone::Left : Zone::Right) : (in_first ? Zone::Top : Zone::Bottom);
    return found;
  }
  const std::vector<PanelId> panels = leaf_panels(node);
  auto it = std::find(panels.begin(), panels.end(), panel);
  if (it == panels.end()) return std::nullopt;
  const std::size_t i = static_cast<std::size_t>(it - panels.begin());
  Location location;
  for (PanelId p : panels)
    if (p != panel) {
      location.anchor = p;
      break;
    }
  location.placement = TabPlacement{i + 1 < panels.size() ? std::optional<PanelId>(panels[i + 1]) : std::nullopt};
  if (const auto* stack = std::get_if<StackNode>(&node.node))
    location.stack = std::pair{stack->entries[i].open, stack->entries[i].height};
  return location;
}

bool split_around(DockNode& node, PanelId panel, const std::vector<PanelId>& set, Zone zone, SplitSize size) {
  std::vector<PanelId> panels;
  collect_node(node, panels);
  const bool qualifies = panels.size() == set.size() &&
                         std::all_of(panels.begin(), panels.end(), [&](PanelId p) { return holds(set, p); });
  if (qualifies) {
    const Axis axis = (zone == Zone::Top || zone == Zone::Bottom) ? Axis::Vertical : Axis::Horizontal;
    const bool before = zone == Zone::Left || zone == Zone::Top;
    DockNode old = std::move(node);
    node = before ? DockNode{SplitNode(axis, size, tabs_of(panel), std::move(old))}
                  : DockNode{SplitNode(axis, size, std::move(old), tabs_of(panel))};
    return true;
  }
  if (auto* split = std::get_if<SplitNode>(&node.node))
    return split_around(*split->first, panel, set, zone, size) || split_around(*split->second, panel, set, zone, size);
  return false;
}

bool set_leaf_split_size(DockNode& node, PanelId panel, SplitSize size) {
  auto* split = std::get_if<SplitNode>(&node.node);
  if (!split) return false;
  auto alone = [&](const DockNode& child) {
    const auto* tabs = std::get_if<TabsNode>(&child.node);
    return tabs && tabs->panels.size() == 1 && tabs->panels[0] == panel;
  };
  if (alone(*split->first) || alone(*split->second)) {
    split->size = size;
    return true;
  }
  return set_leaf_split_size(*split->first, panel, size) || set_leaf_split_size(*split->second, panel, size);
}

void make_stack(DockNode& node, PanelId panel) {
  if (auto* split = std::get_if<SplitNode>(&node.node)) {
    make_stack(*split->first, panel);
    make_stack(*split->second, panel);
    return;
  }
  if (auto* tabs = std::get_if<TabsNode>(&node.node); tabs && tabs->panels.size() == 1 && tabs->panels[0] == panel)
    node = DockNode{StackNode{{StackEntry{panel, true, std::nullopt}}}};
}

}  // namespace

DockResult validate(const Layout& layout) {
  if (layout.floating.size() > kMaxFloating) return DockError::LimitExceeded;
  Seen seen;
  std::size_t counted = 0;
  std::vector<std::pair<const DockNode*, std::size_t>> work;
  if (layout.root) work.emplace_back(&*layout.root, 1);
  while (!work.empty()) {
    auto [node, depth] = work.back();
    work.pop_back();
    if (depth > kMaxDepth || ++counted > kMaxNodes) return DockError::LimitExceeded;
    if (const auto* tabs = std::get_if<TabsNode>(&node->node)) {
      if (tabs->panels.size() > kMaxPanels) return DockError::LimitExceeded;
      if (tabs->active >= tabs->panels.size() && !(tabs->active == 0 && tabs->panels.empty()))
        return DockError::ActiveOutOfBounds;
      for (PanelId p : tabs->panels)
        if (auto error = seen.add(p)) return error;
    } else if (const auto* stack = std::get_if<StackNode>(&node->node)) {
      if (stack->entries.size() > kMaxPanels) return DockError::LimitExceeded;
      for (const auto& entry : stack->entries) {
        if (entry.height && !in_range(*entry.height, kMaxGeometry)) return DockError::InvalidGeometry;
        if (auto error = seen.add(entry.panel)) return error;
      }
    } else {
      const auto& split = std::get<SplitNode>(node->node);
      if (!size_ok(split.size)) return DockError::InvalidGeometry;
      work.emplace_back(split.second.get(), depth + 1);
      work.emplace_back(split.first.get(), depth + 1);
    }
  }
  for (const auto& group : layout.floating) {
    if (!rect_ok(group.rect) || group.panels.empty()) return DockError::InvalidGeometry;
    if (group.panels.size() > kMaxPanels) return DockError::LimitExceeded;
    if (group.active >= group.panels.size()) return DockError::ActiveOutOfBounds;
    for (PanelId p : group.panels)
      if (auto error = seen.add(p)) return error;
  }
  return std::nullopt;
}

std::vector<PanelId> collect_panels(const Layout& layout) {
  std::vector<PanelId> out;
  std::size_t taken = 0;
  std::vector<const DockNode*> work;
  if (layout.root) work.push_back(&*layout.root);
  auto add = [&](const std::vector<PanelId>& panels) {
    for (PanelId p : panels) {
      if (out.size() >= kMaxPanels) return;
      out.push_back(p);
    }
  };
  while (!work.empty() && taken < kMaxNodes && out.size() < kMaxPanels) {
    const DockNode* node = work.back();
    work.pop_back();
    ++taken;
    if (const auto* split = std::get_if<SplitNode>(&node->node)) {
      work.push_back(split->second.get());
      work.push_back(split->first.get());
    } else {
      add(leaf_panels(*node));
    }
  }
  for (std::size_t i = 0; i < layout.floating.size() && i < kMaxFloating; ++i) add(layout.floating[i].panels);
  return out;
}

bool contains(const Layout& layout, PanelId panel) { return holds(collect_panels(layout), panel); }

bool same_group(const Layout& layout, PanelId a, PanelId b) {
  if (layout.root && node_same_group(*layout.root, a, b)) return true;
  for (const auto& group : layout.floating)
    if (holds(group.panels, a) && holds(group.panels, b)) return true;
  return false;
}

DockResult apply(Layout& layout, const DockOperation& operation) {
  if (const auto* move = std::get_if<Move>(&operation)) {
    if (move->panel == move->target) return DockError::UnsupportedPlacement;
    if (!contains(layout, move->target)) return DockError::DestinationGone;
    if (const auto* tab = std::get_if<TabPlacement>(&move->placement); tab && tab->before) {
      if (*tab->before == move->panel)
        return same_group(layout, move->panel, move->target) ? DockResult{} : DockResult{DockError::UnsupportedPlacement};
      if (!same_group(layout, *tab->before, move->target)) return DockError::DestinationGone;
    }
    auto entry = take(layout, move->panel);
    if (!entry) return DockError::SourceMissing;
    return insert(layout, *entry, move->target, move->placement);
  }
  if (const auto* fl = std::get_if<Float>(&operation)) {
    if (!rect_ok(fl->rect)) return DockError::InvalidGeometry;
    if (!take(layout, fl->panel)) return DockError::SourceMissing;
    layout.floating.push_back(Floating{{fl->panel}, 0, fl->rect});
    return std::nullopt;
  }
  if (const auto* close = std::get_if<Close>(&operation)) {
    if (!take(layout, close->panel)) return DockError::SourceMissing;
    return std::nullopt;
  }
  if (const auto* activate = std::get_if<Activate>(&operation)) {
    if (layout.root && activate_node(*layout.root, activate->panel)) return std::nullopt;
    for (auto& group : layout.floating) {
      auto it = std::find(group.panels.begin(), group.panels.end(), activate->panel);
      if (it == group.panels.end()) continue;
      group.active = static_cast<std::size_t>(it - group.panels.begin());
      return std::nullopt;
    }
    return DockError::SourceMissing;
  }
  if (const auto* open = std::get_if<Open>(&operation)) {
    if (contains(layout, open->panel)) return apply(layout, Activate{open->panel});
    if (!open->target) {
      if (layout.root) return DockError::DestinationGone;
      layout.root = tabs_of(open->panel);
      return std::nullopt;
    }
    for (auto& group : layout.floating) {
      if (!holds(group.panels, *open->target)) continue;
      group.panels.push_back(open->panel);
      group.active = group.panels.size() - 1;
      return std::nullopt;
    }
    if (!layout.root || !insert_node(*layout.root, StackEntry{open->panel, true, std::nullopt}, *open->target, TabPlacement{}))
      return DockError::DestinationGone;
    return std::nullopt;
  }
  if (const auto* open_at = std::get_if<OpenAt>(&operation)) {
    if (contains(layout, open_at->panel)) return apply(layout, Move{open_at->panel, open_at->target, open_at->placement});
    if (const auto* tab = std::get_if<TabPlacement>(&open_at->placement); tab && tab->before)
      if (!same_group(layout, *tab->before, open_at->target)) return DockError::DestinationGone;
    return insert(layout, StackEntry{open_at->panel, true, std::nullopt}, open_at->target, open_at->placement);
  }
  if (const auto* mf = std::get_if<MoveFloating>(&operation)) {
    if (!rect_ok(mf->rect)) return DockError::InvalidGeometry;
    for (auto& group : layout.floating)
      if (holds(group.panels, mf->panel)) {
        group.rect = mf->rect;
        return std::nullopt;
      }
    return DockError::SourceMissing;
  }
  if (const auto* resize = std::get_if<ResizeSplit>(&operation)) {
    if (resize->path.size() > kMaxPathSteps) return DockError::LimitExceeded;
    if (!size_ok(resize->size)) return DockError::InvalidGeometry;
    if (!layout.root) return DockError::DestinationGone;
    DockNode* node = &*layout.root;
    for (Side step : resize->path) {
      auto* split = std::get_if<SplitNode>(&node->node);
      if (!split) return DockError::DestinationGone;
      node = step == Side::First ? split->first.get() : split->second.get();
    }
    auto* split = std::get_if<SplitNode>(&node->node);
    if (!split) return DockError::DestinationGone;
    split->size = resize->size;
    return std::nullopt;
  }
  if (const auto* set_open = std::get_if<SetStackOpen>(&operation)) {
    StackEntry* entry = layout.root ? stack_entry(*layout.root, set_open->panel) : nullptr;
    if (!entry) return DockError::SourceMissing;
    entry->open = set_open->open;
    return std::nullopt;
  }
  const auto& resize_stack = std::get<ResizeStack>(operation);
  if (resize_stack.height && !in_range(*resize_stack.height, kMaxGeometry)) return DockError::InvalidGeometry;
  StackEntry* entry = layout.root ? stack_entry(*layout.root, resize_stack.panel) : nullptr;
  if (!entry) return DockError::SourceMissing;
  entry->height = resize_stack.height;
  return std::nullopt;
}

DockResult apply_atomic(Layout& layout, const DockOperation& operation) {
  if (auto error = validate(layout)) return error;
  Layout copy = layout;
  if (auto error = apply(copy, operation)) return error;
  if (auto error = validate(copy)) return error;
  layout = std::move(copy);
  return std::nullopt;
}

DockResult apply_permitted(Layout& layout, const DockOperation& operation) {
  if (auto error = validate(layout)) return error;
  auto allowed = [](PanelId panel) { return panel != PanelId::Canvas; };
  auto splits_beside = [](const Placement& p) {
    const Zone* zone = std::get_if<Zone>(&p);
    return zone && *zone != Zone::Center;
  };
  bool permitted = true;
  if (const auto* move = std::get_if<Move>(&operation))
    permitted = allowed(move->panel) && (splits_beside(move->placement) || allowed(move->target));
  else if (const auto* open_at = std::get_if<OpenAt>(&operation))
    permitted = allowed(open_at->panel) && (splits_beside(open_at->placement) || allowed(open_at->target));
  else if (const auto* fl = std::get_if<Float>(&operation))
    permitted = allowed(fl->panel);
  else if (const auto* mf = std::get_if<MoveFloating>(&operation))
    permitted = allowed(mf->panel);
  else if (const auto* close = std::get_if<Close>(&operation))
    permitted = allowed(close->panel);
  else if (const auto* open = std::get_if<Open>(&operation))
    permitted = !open->target || allowed(*open->target);
  if (!permitted) return DockError::NotAllowed;
  return apply_atomic(layout, operation);
}

std::expected<Location, DockError> location_of(const Layout& layout, PanelId panel) {
  if (auto error = validate(layout)) return std::unexpected(*error);
  for (const auto& group : layout.floating) {
    auto it = std::find(group.panels.begin(), group.panels.end(), panel);
    if (it == group.panels.end()) continue;
    Location location;
    location.floating = group.rect;
    for (PanelId p : group.panels)
      if (p != panel) {
        location.anchor = p;
        break;
      }
    auto next = it + 1;
    location.placement = TabPlacement{next != group.panels.end() ? std::optional<PanelId>(*next) : std::nullopt};
    return location;
  }
  if (layout.root)
    if (auto found = node_location(*layout.root, panel)) return *found;
  return std::unexpected(DockError::SourceMissing);
}

DockResult restore(Layout& layout, PanelId panel, const Location& location) {
  if (auto error = validate(layout)) return error;
  if (contains(layout, panel)) return DockError::DuplicatePanel;
  if (location.size && !size_ok(*location.size)) return DockError::InvalidGeometry;
  if (location.stack && location.stack->second && !in_range(*location.stack->second, kMaxGeometry))
    return DockError::InvalidGeometry;
  Layout copy = layout;
  if (location.floating) {
    if (!rect_ok(*location.floating)) return DockError::InvalidGeometry;
    if (!location.anchor) {
      copy.floating.push_back(Floating{{panel}, 0, *location.floating});
    } else {
      const bool floats = std::any_of(copy.floating.begin(), copy.floating.end(),
                                      [&](const Floating& g) { return holds(g.panels, *location.anchor); });
      if (!floats) return DockError::DestinationGone;
      if (auto error = apply(copy, OpenAt{panel, *location.anchor, location.placement})) return error;
    }
  } else {
    if (!location.anchor) {
      if (copy.root) return DockError::DestinationGone;
      copy.root = tabs_of(panel);
    } else if (!contains(copy, *location.anchor)) {
      return DockError::DestinationGone;
    } else if (const Zone* zone = std::get_if<Zone>(&location.placement);
               zone && *zone != Zone::Center && !location.sibling.empty()) {
      if (location.sibling.size() > kMaxPanels) return DockError::LimitExceeded;
      std::vector<PanelId> sorted = location.sibling;
      std::sort(sorted.begin(), sorted.end());
      if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end() || !holds(sorted, *location.anchor))
        return DockError::UnsupportedPlacement;
      if (!copy.root || !split_around(*copy.root, panel, location.sibling, *zone, location.size.value_or(SplitSize{})))
        return DockError::DestinationGone;
    } else {
      if (auto error = apply(copy, OpenAt{panel, *location.anchor, location.placement})) return error;
      if (location.size && copy.root) set_leaf_split_size(*copy.root, panel, *location.size);
    }
  }
  if (location.stack && copy.root) {
    make_stack(*copy.root, panel);
    if (StackEntry* entry = stack_entry(*copy.root, panel)) {
      entry->open = location.stack->first;
      entry->height = location.stack->second;
    }
  }
  if (auto error = validate(copy)) return error;
  layout = std::move(copy);
  return std::nullopt;
}

}  // namespace quill::ui::docking
