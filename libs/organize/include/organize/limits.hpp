#pragma once
// Every bound of the page-organisation library's readers, in one place.

#include <cstddef>
#include <cstdint>

namespace quill::organize::limits {

// Nodes (pages and intermediate nodes together) one page-tree walk visits.
inline constexpr std::size_t page_tree_nodes = 1'000'000;

}  // namespace quill::organize::limits
