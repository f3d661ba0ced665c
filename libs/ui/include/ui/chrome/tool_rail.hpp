#pragma once
// The tool rail at the left of the document view: Select, Hand, the three
// comment groups, Edit text & images, Fill & Sign and the Fill & Sign font
// size. Interface thread only.

#include <array>
#include <cstdint>
#include <string_view>

#include "ui/app.hpp"

namespace quill::ui::chrome {

inline constexpr float kRailWidth = 48;
inline constexpr float kMinFillTextSize = 4;
inline constexpr float kMaxFillTextSize = 300;

struct CommentTool {
  std::string_view command, icon, hover;
  std::uint8_t group;
};
// By comment-tool code.
extern const std::array<CommentTool, 19> kCommentTools;

// What a click on a comment group's button does: run the group's remembered
// tool, or (on the selected button) toggle the group's popup.
enum class GroupClick : std::uint8_t { RunTool, TogglePopup };
GroupClick group_click(const App& app, std::uint8_t group, bool secondary);

void tool_rail(App& app);

}  // namespace quill::ui::chrome
