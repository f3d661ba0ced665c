#pragma once
// "Replace text": the selected words struck out and the replacement proposed
// in a caret at the end of the selection, the two tied together as a group.
// Runs on the engine session's thread and keeps no state.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include <cos/document.hpp>

#include "annot/comment_lookup.hpp"
#include "annot/comment_spec.hpp"
#include "annot/error.hpp"

namespace quill::annot {

// The style parts (colour, fill, opacity, width) of a new comment.
struct ReplacementStyle {
  Rgb colour{};
  std::optional<Rgb> fill;
  double opacity = 1;
  double border_width = 1;
  friend bool operator==(const ReplacementStyle&, const ReplacementStyle&) = default;
};

// The strikeout's index; the caret follows it in /Annots. When the caret
// fails after the strikeout exists, the strikeout stays (the engine's edit is
// all or nothing).
std::expected<std::size_t, AnnotError> replace_text(cos::Document& document, std::uint64_t page_index,
                                                    const std::vector<Quad>& quads, std::string_view replacement,
                                                    std::string_view author, const ReplacementStyle& strikeout_style,
                                                    const ReplacementStyle& caret_style,
                                                    const EditMeta& strikeout_meta, const EditMeta& caret_meta);

// Sets the caret's /IRT to the strikeout, /RT /Group and /Subj "Replace Text".
std::expected<void, AnnotError> link_replacement(cos::Document& document, cos::ObjectId caret,
                                                 cos::ObjectId strikeout);

}  // namespace quill::annot
