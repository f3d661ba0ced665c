#pragma once
// The clipping path that paints a drawing everywhere except under the marks.

#include <optional>
#include <span>
#include <vector>

#include <content/matrix.hpp>
#include <content/operation.hpp>

namespace quill::redact {

// For each mark overlapping `box` (page space; a flat box overlaps a mark
// when it lies strictly within the mark's bounds on its flat axis), an even-odd clip of the box
// grown by 10 with the mark cut out, every point mapped back through the
// inverse of `ctm`. Nothing when `ctm` can't be inverted; an empty list when
// no mark overlaps.
std::optional<std::vector<content::Operation>> clip_outside_marks(std::span<const content::Rect> marks,
                                                                  const content::Matrix& ctm,
                                                                  const content::Rect& box);

}  // namespace quill::redact
