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

// Copying between documents: arrays, dictionaries, streams and followed
// references nested this deep or deeper are refused.
inline constexpr std::uint32_t copy_depth = 256;
// Page-tree ancestors read when an imported page's Resources are completed.
inline constexpr std::size_t resource_ancestors = 256;
// Resolution steps of one destination being re-pointed (levels 0 to 4).
inline constexpr std::uint8_t remap_levels = 5;
// Name-tree node levels searched (0 to 32) and nodes visited in one build of
// the named-destination map.
inline constexpr std::uint8_t name_tree_levels = 33;
inline constexpr std::size_t name_tree_nodes = 1'000'000;
// Field trees: deepest level named (a root is level 0), and Parent links
// climbed from a widget.
inline constexpr std::uint8_t field_depth = 32;
inline constexpr std::size_t field_climb = 32;
// Outline items read from a source: levels 0 to 32, 10,000 in all.
inline constexpr std::uint8_t outline_import_levels = 33;
inline constexpr std::uint64_t outline_import_items = 10'000;
// De-duplication passes.
inline constexpr int dedupe_passes = 16;
// Decoded bytes of a page's content made into a form.
inline constexpr std::uint64_t form_content_bytes = 1'073'741'824;

}  // namespace quill::organize::limits
