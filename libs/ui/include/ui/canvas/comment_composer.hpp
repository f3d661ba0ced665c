#pragma once
// The comment composer: a small popup next to where a comment goes, in which
// the user types its text; posting turns the placement into the tab's
// pending edit. Opened by the selection's action bar ("Add comment",
// "Replace text") and by the comment tools. Interface thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <annot/numbers.hpp>
#include <engine/edit_op.hpp>

namespace quill::ui {
class App;
struct DocTab;
}  // namespace quill::ui

namespace quill::ui::canvas {

enum class ComposerKind : std::uint8_t {
  TextBoxAtPoint = 0,
  TextBoxInRect = 1,
  StickyNote = 2,
  Callout = 4,
  InsertedText = 5,
  Replacement = 6,
  EditComment = 7,
};

struct ComposerPlacement {
  ComposerKind kind = ComposerKind::StickyNote;
  // By kind: the dragged box's size, the callout's start, the caret size, or
  // the comment's identifier (index on its page).
  std::array<double, 2> value{};
  std::string text;
  std::uint64_t page = 0;
  annot::Point anchor;        // page points (user space)
  bool focus_request = true;  // the text box takes the keys once
};

inline constexpr float kComposerWidth = 260, kComposerOffset = 12;

struct ComposerTexts {
  std::string_view title, hint;
};
ComposerTexts composer_texts(ComposerKind kind);

// The upper right corner of the last quadrilateral (PDF order upper-left,
// upper-right, lower-left, lower-right), where a note on a selection goes.
annot::Point selection_anchor(const std::vector<annot::Quad>& quads);

// The edit a posted placement makes; none when it makes nothing (a
// replacement whose selection is gone, kinds whose tools are not here).
// `quads` is taken for a replacement.
std::optional<engine::EditOp> composer_edit(const ComposerPlacement& placement, std::vector<annot::Quad>& quads,
                                            const std::string& author);

// Once a frame after the pages: shows the open composer next to its anchor
// when the page is laid out, and posts or cancels it.
void comment_composer(App& app, DocTab& tab);

}  // namespace quill::ui::canvas
