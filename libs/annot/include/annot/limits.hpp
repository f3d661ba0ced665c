// Every bound of the annotation library, in one place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quill::annot {

// The page walk ends once it has visited more than this many distinct nodes.
inline constexpr std::size_t page_walk_visited_limit = 999999;

// One appearance may hold at most this much content and this many path
// operators; past either the comment gets no appearance rather than a
// partial drawing (cloud borders, squiggles and ink take any number of points).
inline constexpr std::size_t appearance_content_budget = 32u * 1024 * 1024;
inline constexpr std::uint64_t appearance_operator_budget = 2000000;
// Scallops of one cloud edge and wave points of one squiggle.
inline constexpr std::uint64_t max_pieces_per_edge = 10000;
// Longest measurement label drawn, in characters.
inline constexpr std::size_t max_measure_label_chars = 256;
// A coordinate is usable when finite and below this in magnitude.
inline constexpr double max_coordinate = 1e7;
// Most vertices a reshaped line, polygon or polyline may get.
inline constexpr std::size_t max_reshape_points = 100000;
// Most points one stroke segment is cut into before erasing.
inline constexpr int max_erase_substeps = 2000;
// Largest font size of a comment's text.
inline constexpr double max_font_size = 400;

// The cache of generated appearances of one document.
inline constexpr std::size_t appearance_cache_max_entries = 1000000;
inline constexpr std::uint64_t appearance_cache_max_bytes = 67108864;

}  // namespace quill::annot
