#pragma once
// Revisions of an incrementally saved file and the changes between two
// readings of a document. The operations are members of Document
// (document.hpp): revision_end_offsets, load_revision,
// changed_object_numbers, entry_matches_object, apply_changes_from and
// without_changes. This header adds the walk over a document as stored in
// its file.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "cos/document.hpp"

namespace quill::cos {

// A document whose overlay was emptied (the objects as the file holds them),
// with the numbers to visit and a cursor over them. It owns its copy, which
// has caches of its own; one thread walks it.
struct UnchangedWalk {
  Document document;
  std::vector<std::uint32_t> numbers;
  std::size_t cursor = 0;

  // The next number and its object as stored in the file, loaded through the
  // copy's bounded caches; nothing once every number was visited.
  std::optional<std::pair<std::uint32_t, std::expected<ObjectPtr, Error>>> next();
};

}  // namespace quill::cos
