#pragma once
// The widget tree: what the last frame drew, as nodes with a role, a label,
// state and bounds, under one node per window. ImGui keeps no such tree, so
// the widgets announce themselves while they are drawn. The control channel
// reads it; a later screen-reader bridge can too.
//
// Threads: recording happens on the interface thread; a finished snapshot is
// a plain value.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quill::ui::control {

enum class Toggle : std::uint8_t { False, True, Mixed };

struct WidgetNode {
  std::uint64_t id = 0;
  std::string role;  // "Window", "Button", "MenuItem", "TextInput", "PasswordInput", ...
  std::optional<std::string> label;
  std::optional<std::string> value;  // never for a password field
  std::optional<std::string> description;
  std::optional<std::array<float, 4>> rect;  // x0, y0, x1, y1 in points
  std::optional<Toggle> toggled;
  std::optional<bool> selected;
  bool disabled = false;
  bool clickable = false;
  bool focusable = false;
  std::vector<std::uint64_t> children;  // in drawing order
};

struct WidgetSnapshot {
  std::map<std::uint64_t, WidgetNode> nodes;
  std::optional<std::uint64_t> root;
  std::optional<std::uint64_t> focus;
};

inline constexpr std::uint64_t kRootNode = 0;

// What a widget says about itself beyond its role and label.
struct WidgetFacts {
  std::optional<std::string> value;
  std::optional<std::string> description;
  std::optional<Toggle> toggled;
  std::optional<bool> selected;
  bool clickable = true;
  bool focusable = true;
  bool disabled = false;
};

namespace widget_tree {

// Recording is on only while the control channel runs; every call below is
// then cheap to skip.
void set_enabled(bool on);
bool recording();
// Starts the frame's tree; ends it and returns it (none when not recording).
void begin_frame();
std::optional<WidgetSnapshot> end_frame();

// The widget ImGui just submitted (its last item), under its window.
void record_last_item(std::string_view role, std::string_view label, const WidgetFacts& facts = {});
// A widget by its own id and rectangle (menus whose item data ImGui replaced).
void record(std::uint64_t id, std::string_view role, std::string_view label, std::optional<std::array<float, 4>> rect,
            const WidgetFacts& facts = {});
// A password field: recorded without its value.
void record_password_field(std::string_view label);

}  // namespace widget_tree

}  // namespace quill::ui::control
