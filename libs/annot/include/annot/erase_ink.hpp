#pragma once
// The eraser: removes the parts of a drawing (Ink) within reach of the
// eraser's path and splits the strokes where points went. A drawing left
// without strokes is deleted; one that loses nothing is not touched. Runs on
// the engine session's thread and keeps no state.

#include <cstdint>
#include <expected>
#include <vector>

#include <cos/document.hpp>

#include "annot/comment_lookup.hpp"
#include "annot/error.hpp"
#include "annot/numbers.hpp"

namespace quill::annot {

// True when anything was erased. `size` is the reach; half of it the step the
// strokes are made dense with. A failed redraw is returned with the erased
// strokes left stored.
std::expected<bool, AnnotError> erase_ink(cos::Document& document, std::uint64_t page_index,
                                          std::uint64_t comment_index, const std::vector<Point>& path, double size,
                                          const EditMeta& meta);

}  // namespace quill::annot
