#include "ui/control/widget_tree.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <utility>

namespace quill::ui::control::widget_tree {

namespace {

bool g_enabled = false;
std::optional<WidgetSnapshot> g_frame;

// The label without ImGui's "##" id part.
std::string visible(std::string_view label) {
  auto hidden = label.find("##");
  return std::string(hidden == std::string_view::npos ? label : label.substr(0, hidden));
}

// The node of the item's top-level window, made on first use.
WidgetNode& window_node(ImGuiWindow* window) {
  WidgetSnapshot& tree = *g_frame;
  ImGuiWindow* top = window ? window->RootWindow : nullptr;
  std::uint64_t id = top ? top->ID : kRootNode;
  if (id == kRootNode) return tree.nodes[kRootNode];
  auto [it, added] = tree.nodes.try_emplace(id);
  if (added) {
    it->second.id = id;
    it->second.role = "Window";
    it->second.label = visible(top->Name);
    it->second.rect = std::array<float, 4>{top->Pos.x, top->Pos.y, top->Pos.x + top->Size.x, top->Pos.y + top->Size.y};
    tree.nodes[kRootNode].children.push_back(id);
  }
  return it->second;
}

// Behind the topmost modal popup nothing can be reached.
bool behind_modal(ImGuiWindow* window) {
  ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
  if (!modal || !window) return false;
  for (ImGuiWindow* w = window; w; w = w->ParentWindow)
    if (w == modal) return false;
  return true;
}

}  // namespace

void set_enabled(bool on) { g_enabled = on; }
bool recording() { return g_enabled && g_frame.has_value(); }

void begin_frame() {
  if (!g_enabled) return;
  g_frame.emplace();
  WidgetNode& root = g_frame->nodes[kRootNode];
  root.id = kRootNode;
  root.role = "Window";
  root.label = "PDF Quillora";
  g_frame->root = kRootNode;
}

std::optional<WidgetSnapshot> end_frame() {
  if (!g_frame) return std::nullopt;
  if (ImGuiContext* g = ImGui::GetCurrentContext()) {
    // The text field being typed in, else the keyboard-navigation focus.
    std::uint64_t focus = g->ActiveId && g->InputTextState.ID == g->ActiveId ? g->ActiveId : g->NavId;
    if (focus && g_frame->nodes.contains(focus)) g_frame->focus = focus;
  }
  return std::exchange(g_frame, std::nullopt);
}

void record(std::uint64_t id, std::string_view role, std::string_view label, std::optional<std::array<float, 4>> rect,
            const WidgetFacts& facts) {
  if (!recording() || id == kRootNode) return;
  ImGuiContext& g = *ImGui::GetCurrentContext();
  WidgetNode& parent = window_node(g.CurrentWindow);
  const std::uint64_t parent_id = parent.id;
  auto [it, added] = g_frame->nodes.try_emplace(id);
  WidgetNode& node = it->second;
  node.id = id;
  node.role = std::string(role);
  if (std::string text = visible(label); !text.empty()) node.label = std::move(text);
  node.value = facts.value;
  node.description = facts.description;
  node.rect = rect;
  node.toggled = facts.toggled;
  node.selected = facts.selected;
  node.disabled = facts.disabled || (g.CurrentItemFlags & ImGuiItemFlags_Disabled) || behind_modal(g.CurrentWindow);
  node.clickable = facts.clickable;
  node.focusable = facts.focusable;
  if (added) g_frame->nodes[parent_id].children.push_back(id);
}

void record_last_item(std::string_view role, std::string_view label, const WidgetFacts& facts) {
  if (!recording()) return;
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImRect& r = g.LastItemData.Rect;
  record(g.LastItemData.ID, role, label, std::array<float, 4>{r.Min.x, r.Min.y, r.Max.x, r.Max.y}, facts);
}

void record_password_field(std::string_view label) {
  WidgetFacts facts;  // no value: the typed password never leaves the field
  record_last_item("PasswordInput", label, facts);
}

}  // namespace quill::ui::control::widget_tree
