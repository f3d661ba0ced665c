#pragma once
// The dock layout model: where the window's dockable panels sit. A tree of
// splits, tab groups and stacks plus free-floating tab groups. Plain data
// with checks and edits; it knows nothing of the GUI toolkit. Not thread
// safe: the interface thread owns the window's layout.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quill::ui::docking {

enum class PanelId : std::uint8_t { Canvas, Tools, Inspector };
enum class Axis : std::uint8_t { Horizontal, Vertical };
enum class SizeKind : std::uint8_t { Ratio, FixedFirst, FixedSecond };
enum class Zone : std::uint8_t { Center, Left, Right, Top, Bottom };
enum class Side : std::uint8_t { First, Second };

enum class DockError : std::uint8_t {
  LimitExceeded,
  DuplicatePanel,
  SourceMissing,
  DestinationGone,
  ActiveOutOfBounds,
  InvalidGeometry,
  UnsupportedPlacement,
  NotAllowed,
};
std::string message(DockError error);

struct SplitSize {
  SizeKind kind = SizeKind::Ratio;
  float value = 0.5f;
  bool operator==(const SplitSize&) const = default;
};

struct StackEntry {
  PanelId panel = PanelId::Canvas;
  bool open = true;
  std::optional<float> height;
  bool operator==(const StackEntry&) const = default;
};

struct DockRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DockRect&) const = default;
};

struct TabPlacement {
  std::optional<PanelId> before;
  bool operator==(const TabPlacement&) const = default;
};
// A tab placement joins the target's group; a zone splits beside it (Center joins right after it).
using Placement = std::variant<TabPlacement, Zone>;

struct DockNode;

struct SplitNode {
  Axis axis = Axis::Horizontal;
  SplitSize size;
  std::unique_ptr<DockNode> first;
  std::unique_ptr<DockNode> second;

  SplitNode(Axis axis, SplitSize size, DockNode first, DockNode second);
  SplitNode(const SplitNode& other);
  SplitNode(SplitNode&&) noexcept = default;
  SplitNode& operator=(const SplitNode& other);
  SplitNode& operator=(SplitNode&&) noexcept = default;
  ~SplitNode();
  bool operator==(const SplitNode& other) const;
};

struct TabsNode {
  std::vector<PanelId> panels;
  std::size_t active = 0;
  bool operator==(const TabsNode&) const = default;
};

struct StackNode {
  std::vector<StackEntry> entries;
  bool operator==(const StackNode&) const = default;
};

struct DockNode {
  std::variant<SplitNode, TabsNode, StackNode> node;
  bool operator==(const DockNode&) const = default;
};

struct Floating {
  std::vector<PanelId> panels;
  std::size_t active = 0;
  DockRect rect;
  bool operator==(const Floating&) const = default;
};

struct Layout {
  std::optional<DockNode> root;
  std::vector<Floating> floating;
  bool operator==(const Layout&) const = default;
};

// Where a closed panel sat, so that reopening puts it back there.
struct Location {
  std::optional<DockRect> floating;
  std::optional<PanelId> anchor;
  Placement placement = TabPlacement{};
  std::optional<SplitSize> size;
  std::optional<std::pair<bool, std::optional<float>>> stack;
  std::vector<PanelId> sibling;
  bool operator==(const Location&) const = default;
};

struct DockLayout {
  Layout layout;
  std::vector<std::pair<PanelId, Location>> hidden;
  bool operator==(const DockLayout&) const = default;
};

struct Move { PanelId panel; PanelId target; Placement placement; };
struct Float { PanelId panel; DockRect rect; };
struct Close { PanelId panel; };
struct Activate { PanelId panel; };
struct Open { PanelId panel; std::optional<PanelId> target; };
struct OpenAt { PanelId panel; PanelId target; Placement placement; };
struct MoveFloating { PanelId panel; DockRect rect; };
struct ResizeSplit { std::vector<Side> path; SplitSize size; };
struct SetStackOpen { PanelId panel; bool open; };
struct ResizeStack { PanelId panel; std::optional<float> height; };
using DockOperation =
    std::variant<Move, Float, Close, Activate, Open, OpenAt, MoveFloating, ResizeSplit, SetStackOpen, ResizeStack>;

using DockResult = std::optional<DockError>;  // nullopt: success

// The invariant check (limits, duplicates, active tabs, geometry).
DockResult validate(const Layout& layout);
// Every panel in tree order, then the floating groups; never more than 4096 entries.
std::vector<PanelId> collect_panels(const Layout& layout);
bool contains(const Layout& layout, PanelId panel);
bool same_group(const Layout& layout, PanelId a, PanelId b);

// One edit in place, without validating or undoing a half-done edit.
DockResult apply(Layout& layout, const DockOperation& operation);
DockResult apply_atomic(Layout& layout, const DockOperation& operation);
// The fixed capabilities of this window: the document view is never moved,
// floated, closed or joined; the other panels may be.
DockResult apply_permitted(Layout& layout, const DockOperation& operation);

std::expected<Location, DockError> location_of(const Layout& layout, PanelId panel);
DockResult restore(Layout& layout, PanelId panel, const Location& location);

DockNode tabs_of(PanelId panel);
DockNode split_horizontal(SplitSize size, DockNode first, DockNode second);

}  // namespace quill::ui::docking
