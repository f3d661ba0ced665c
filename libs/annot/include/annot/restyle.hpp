#pragma once
// Restyling a comment: colour, opacity, line width and line endings, checked
// against what the comment can take, written, and the comment drawn again;
// a failed redraw puts the old dictionary back. Runs on the engine session's
// thread and keeps no state.

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include <cos/document.hpp>

#include "annot/colour.hpp"
#include "annot/comment_lookup.hpp"
#include "annot/error.hpp"
#include "annot/vocabulary.hpp"

namespace quill::annot {

// Each part left out when the user did not change it.
struct StyleChange {
  std::optional<Rgb> colour;       // clamped to 0..1 when written
  std::optional<double> opacity;   // clamped to 0..1 when written
  std::optional<double> width;     // points; written as max(width, 0)
  std::optional<std::vector<LineEnding>> endings;  // two for lines and polylines, one for a callout
  friend bool operator==(const StyleChange&, const StyleChange&) = default;
};

std::expected<void, AnnotError> restyle_comment(cos::Document& document, std::uint64_t page_index,
                                                std::uint64_t comment_index, const StyleChange& change,
                                                const EditMeta& meta);

// The writing step alone: a free text's colour goes into /DA, any other's
// into /C; lines with endings get room for them in /Rect.
std::expected<void, AnnotError> apply_style(cos::Document& document, cos::ObjectId id, const StyleChange& change,
                                            bool free_text, const EditMeta& meta);

}  // namespace quill::annot
