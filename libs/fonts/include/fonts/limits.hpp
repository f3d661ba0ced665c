// Every bound of the fonts library, in one place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quill::fonts {

// Decoded size of an Encoding or ToUnicode CMap stream (1 GiB).
inline constexpr std::uint64_t cmap_decode_limit = 1073741824;
// Decoded size of an embedded font program (16 MiB).
inline constexpr std::uint64_t font_program_decode_limit = 16 * 1024 * 1024;
// Decoded size of a CIDToGIDMap stream (128 KiB).
inline constexpr std::uint64_t cid_to_gid_map_decode_limit = 128 * 1024;

// Work budget of one ToUnicode CMap: a single mapping costs 1 unit, a range 2.
inline constexpr std::uint32_t to_unicode_work_budget = 1048576;
inline constexpr std::uint32_t to_unicode_single_cost = 1;
inline constexpr std::uint32_t to_unicode_range_cost = 2;
// A bfrange with a string destination must span fewer codes than this.
inline constexpr std::uint32_t max_bfrange_span = 65536;
// Destination strings keep at most this many UTF-16 units.
inline constexpr std::size_t max_destination_units = 256;
// An encoding CMap takes a further codespace range, or CID entry, only while it
// holds fewer than this many.
inline constexpr std::size_t max_codespace_ranges = 65536;
inline constexpr std::size_t max_cid_entries = 65536;
// Dense per-code tables in front of the hash maps cover codes below this.
inline constexpr std::uint32_t dense_code_limit = 65536;

// A W array keeps at most this many (first, last, width) triples.
inline constexpr std::size_t max_width_ranges = 1048576;
// Glyph presence of subset fonts is recorded for CIDs up to 65,535.
inline constexpr std::uint32_t max_presence_cid = 65535;

// Re-encoding through ToUnicode ranges: at most this many (range, character)
// pairs are examined, and at most this many candidate codes are tried for
// U+FFFD, so a hostile map cannot stall an edit.
inline constexpr std::uint64_t max_range_scan_steps = 67108864;
inline constexpr std::uint64_t max_replacement_candidates = 1048576;

}  // namespace quill::fonts
