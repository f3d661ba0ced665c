#pragma once
// Every bound of the page-organisation library's readers, in one place.

#include <cstddef>
#include <cstdint>

namespace quill::organize::limits {

// Nodes (pages and intermediate nodes together) one page-tree walk visits.
inline constexpr std::size_t page_tree_nodes = 1'000'000;

// Page-label reading: nodes, kids and entries charged together.
inline constexpr std::uint64_t label_walk_budget = 200'000;
// Deepest node level of the page-label number tree (the root is level 0).
inline constexpr std::uint64_t label_tree_depth = 32;
// References followed in one chain of indirect objects.
inline constexpr std::size_t label_reference_chain = 32;
inline constexpr std::size_t label_raw_prefix_bytes = 2'050;
inline constexpr std::size_t label_prefix_bytes = 1'024;
inline constexpr std::uint64_t label_prefix_total_bytes = 4 * 1024 * 1024;
// One label (prefix and number text) on writing.
inline constexpr std::size_t label_bytes = 1'024;
// Ranges in one write: this many or more are refused.
inline constexpr std::size_t label_ranges = 200'000;

}  // namespace quill::organize::limits
