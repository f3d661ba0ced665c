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

namespace quill::fonts {

// ---- Writing fonts: checks, embedding, shaping and outlines ----

// A font file to be checked or embedded is at most 16 MiB.
inline constexpr std::uint64_t max_font_file_bytes = 16777216;
// One PDF font holds fewer Unicode mappings (two-byte codes, code 0 unused).
inline constexpr std::uint32_t max_unicode_mappings = 65535;
// Names read from a font's name table, and the PDF name written, in bytes.
inline constexpr std::size_t max_font_name_bytes = 128;

// Type0 writer: glyph entries per font (fewer than), bytes of one entry's
// text, the largest glyph index, the largest width (thousandths of an em),
// and CMap entries per block.
inline constexpr std::size_t max_type0_entries = 65535;
inline constexpr std::size_t max_glyph_text_bytes = 4096;
inline constexpr std::uint32_t max_type0_glyph_id = 65535;
inline constexpr double max_type0_width = 16000;
inline constexpr std::size_t cmap_block_entries = 100;

// Reuse of written fonts: candidates examined in a resource dictionary,
// objects scanned in a document, and the decoded size of a compared stream.
inline constexpr std::size_t max_reuse_candidates = 256;
inline constexpr std::size_t max_reuse_scan_objects = 8192;
inline constexpr std::uint64_t reuse_decode_limit = 17825792;

// Rebuilding a Unicode cmap for an embedded program: characters and tables.
inline constexpr std::size_t max_rebuilt_cmap_chars = 65536;
inline constexpr std::size_t max_sfnt_tables = 256;

// Shaping one text row: bytes of text, and glyphs (fewer than).
inline constexpr std::size_t max_shaped_row_bytes = 262144;
inline constexpr std::size_t max_shaped_row_glyphs = 65535;

// Outlines: points per curve, points per glyph, contours per glyph, points
// per typed signature, characters per typed signature; the slant and the
// clamp of the cap-height scale of the signature's fallback glyphs.
inline constexpr int outline_curve_points = 8;
inline constexpr std::size_t max_glyph_points = 4096;
inline constexpr std::size_t max_glyph_contours = 256;
inline constexpr std::size_t max_signature_points = 262144;
inline constexpr std::size_t max_signature_chars = 256;
inline constexpr double signature_fallback_slant = 0.21;
inline constexpr double signature_scale_min = 0.5;
inline constexpr double signature_scale_max = 2.0;

}  // namespace quill::fonts
