#pragma once
// The tool rail at the left of the document view: Select, Hand, the three
// comment groups, Edit text & images, Fill & Sign and the Fill & Sign font
// size. Interface thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <annot/restyle.hpp>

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

// The item a change on the rail restyles: the selected item of the active
// tab, in its document.
struct RestyleTarget {
  std::uint64_t document_id = 0;
  std::uint64_t page = 0, index = 0;
  friend bool operator==(const RestyleTarget&, const RestyleTarget&) = default;
};
// The selected Fill & Sign text, unless it is locked or the document's
// permissions don't allow changes to comments.
std::optional<RestyleTarget> fill_text_target(const App& app);
// The selected comment when its kind is the current comment tool's (a Line
// also while the Arrow tool is current); never a reply; under the same
// permission rule.
std::optional<RestyleTarget> comment_style_target(const App& app, std::uint8_t comment_tool);
// Gives the selected Fill & Sign text the rail's font size as one undoable
// edit; true when it was applied.
bool apply_fill_text_size(App& app);
// Gives the comment_style_target of the current comment tool a style change
// of the style bar as one undoable edit; true when it was applied.
bool apply_comment_style(App& app, const annot::StyleChange& change);

void tool_rail(App& app);

}  // namespace quill::ui::chrome
