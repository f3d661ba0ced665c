#pragma once
// What the application record keeps for the document views: the active tool,
// the tool group, and the layers that cover the views (dialog requests,
// pending close, command palette, updates window). Plain data, interface
// thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/gfx/texture_store.hpp"

namespace quill::ui {

// The active tool: a tag with a second byte and a payload for some tags.
struct ActiveTool {
  std::uint8_t tag = 0;  // 0 select, 1 hand, 2 comment, ...
  std::uint8_t sub = 0;
  std::uint64_t payload = 0;
  // Tags 2, 3, 6, 7, 11 and 14 compare their second bytes, tag 12 its payload.
  static bool eq(const ActiveTool& a, const ActiveTool& b);
};

namespace view {

struct ToolGroup {
  std::optional<std::string> id;  // none: the group of the second kind
};

struct ViewHost {
  ActiveTool tool;
  bool tool_group_flag = false;
  std::optional<ToolGroup> tool_group;
  bool form_tools_blocked = false;
  bool form_preview = false;
  std::uint8_t side_panel = 0;  // 9: advanced search
  std::size_t stamp_index = 0;
  // Dialog request slots and the overlays that cover the views (the pending
  // close is the application's own).
  std::array<bool, 3> dialog_requests{};
  bool palette_open = false;
  bool updates_open = false;
  std::optional<std::uint8_t> pending_dialog;  // a dialog kind
  gfx::TextureStore textures;
};

}  // namespace view
}  // namespace quill::ui
