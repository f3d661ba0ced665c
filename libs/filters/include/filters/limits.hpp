// Every bound of the filters library, in one place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quill::filters {

// Largest output of any one decoding step (1 GiB); callers may pass less.
inline constexpr std::uint64_t default_decode_limit = 1073741824;

// LZW: a table of 4096 entries and codes of 9 to 12 bits.
inline constexpr std::size_t lzw_table_size = 4096;
inline constexpr unsigned lzw_min_code_width = 9;
inline constexpr unsigned lzw_max_code_width = 12;

// Predictors accept 1 to 255 colour components.
inline constexpr std::int64_t max_predictor_colors = 255;

// Inflate grows its output by at least this much at a time, and by at most
// inflate_max_growth once twice the input is smaller than that; output is
// held in pieces of these sizes until it is joined, so the join holds at most
// one piece more than the output.
inline constexpr std::size_t inflate_min_growth = 4096;
inline constexpr std::size_t inflate_max_growth = 64u << 20;

// flate_encode feeds the compressor's output through a staging buffer of this size.
inline constexpr std::size_t deflate_staging_size = 32 * 1024;
inline constexpr int deflate_level = 6;

}  // namespace quill::filters
