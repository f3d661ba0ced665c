// Every bound of the render library, in one place.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quill::render {

// Rasters: at most this many pixels, whole pages at most this many a side.
inline constexpr std::uint64_t max_raster_pixels = 64'000'000;
inline constexpr std::uint32_t max_page_side_px = 8192;
// Tiles: sides and scale.
inline constexpr std::uint32_t max_tile_side_px = 4096;
inline constexpr float min_tile_scale = 0.01f;
inline constexpr float max_tile_scale = 400.0f;

// A page extent at or below this (2^-12 pt) counts as no extent at all, and the
// page is taken as A4.
inline constexpr float degenerate_page_extent = 0.000244140625f;
inline constexpr float a4_width_pt = 595.2756f;
inline constexpr float a4_height_pt = 841.8898f;
// A displayed page side below this is an invalid page box.
inline constexpr float min_page_side_pt = 0.5f;
// Subtracted before rounding a page's pixel size up, so that a side that is
// whole up to float noise does not gain a pixel.
inline constexpr float pixel_round_slack = 0.01f;

// The bit of a request's tag that turns the reading colours off for the job.
inline constexpr unsigned reading_colours_off_bit = 60;

// Finished results waiting to be collected: at most this many, and at most
// this many bytes (one over-budget result is still taken into an empty queue).
inline constexpr std::uint64_t max_ready_results = 32;
inline constexpr std::uint64_t ready_byte_budget = 32ull * 1024 * 1024;
// The wanted position that a job no longer wanted counts as.
inline constexpr std::uint64_t unwanted_position = UINT64_MAX;

// The longest a worker may spend on one page.
inline constexpr std::chrono::seconds job_time_limit{20};
// A worker waiting for another worker's parse re-checks its job this often.
inline constexpr std::chrono::milliseconds parse_wait_slice{50};
// A worker holding a result for a full ready queue re-checks this often.
inline constexpr std::chrono::milliseconds delivery_recheck{25};
// Deeply nested forms overflow small stacks inside the interpreter.
inline constexpr std::size_t worker_stack_size = 8u * 1024 * 1024;

// The interpreter's object store of a handle.
inline constexpr std::size_t interpreter_store_bytes = 256u * 1024 * 1024;
// The object store of each render worker's own interpreter context.
inline constexpr std::size_t worker_store_bytes = 64u * 1024 * 1024;
// Memory the interpreter may hold for one service or handle: its documents,
// object store, glyph cache and page work together; and what one page job or
// one parse may hold of it. A page past its share fails; the others go on.
inline constexpr std::uint64_t render_memory_budget = 3ull * 1024 * 1024 * 1024;
inline constexpr std::uint64_t page_job_memory_cap = render_memory_budget / 3;
// Documents beyond a parse's first are dropped when given back while the
// budget is fuller than this share (percent), and when idle this long.
inline constexpr std::uint64_t spare_document_budget_percent = 50;
inline constexpr std::chrono::seconds idle_document_lifetime{10};
// Objects read when looking up the descriptors of non-embedded fonts.
inline constexpr std::int64_t max_font_scan_objects = 500'000;

}  // namespace quill::render

// ---- Document inspection ----

namespace quill::render {

// Nesting of an object converted for inspection; a dictionary costs two
// levels (the dictionary, then its values).
inline constexpr std::size_t max_inspect_nesting = 100;
// References one dereference follows; the next lookup fails.
inline constexpr std::uint32_t max_reference_steps = 127;
// Page tree walk: nodes deeper than this are skipped; at most this many pages.
inline constexpr std::uint32_t max_page_tree_depth = 256;
inline constexpr std::uint64_t max_inspected_pages = 4'294'967'295;
// Nodes visited from a page up its /Parent chain for its fonts.
inline constexpr std::size_t max_font_resource_nodes = 100;
// Name trees (destinations, embedded files).
inline constexpr std::uint32_t max_name_tree_depth = 32;
// Destinations naming destinations.
inline constexpr std::uint32_t max_destination_depth = 8;
// Bookmarks read, and levels of nesting.
inline constexpr std::size_t max_outline_items = 10'000;
inline constexpr std::size_t max_outline_levels = 33;
// Page labels: entries of the number tree, its depth, prefix and label bytes.
inline constexpr std::uint64_t page_label_budget = 200'000;
inline constexpr std::uint32_t max_page_label_depth = 32;
inline constexpr std::size_t max_raw_label_prefix = 2050;
inline constexpr std::size_t max_label_prefix = 1024;
inline constexpr std::size_t max_label_bytes = 1024;
inline constexpr std::uint64_t max_label_prefix_total = 4'194'304;
inline constexpr std::uint64_t max_label_total = 4'194'304;
// Links: /State elements read, remote file and destination name bytes.
inline constexpr std::size_t max_ocg_state_elements = 1024;
inline constexpr std::size_t max_remote_file_bytes = 4096;
inline constexpr std::size_t max_remote_destination_bytes = 1024;
// References read from optional-content radio groups.
inline constexpr std::uint64_t radio_group_budget = 4096;
// Custom entries of the information dictionary listed.
inline constexpr std::size_t max_custom_info = 256;
// Bytes of an XFA configuration read.
inline constexpr std::uint64_t max_xfa_config_bytes = 16'777'216;
// Form fields: nesting, and /Parent steps from a widget to its root.
inline constexpr std::uint32_t max_field_depth = 32;
inline constexpr std::size_t max_orphan_chain = 64;
// Memory of a document load for inspection, and the decoded size of an
// attachment.
inline constexpr std::uint64_t inspect_load_limit = 268'435'456;
inline constexpr std::uint64_t attachment_decode_limit = 1'073'741'824;

// ---- Page text ----

// Glyphs the interpreter may hand the text capture for one page. Pages that
// draw form XObjects within each other can paint billions of glyphs; the
// capture stops here and keeps the text so far, with a warning.
inline constexpr std::uint64_t max_page_glyphs = 2'000'000;
// The search for copies of a replacement-text span: cells around one span,
// and work units for the whole page.
inline constexpr std::uint64_t max_span_repeat_cells = 4096;
inline constexpr std::uint64_t span_repeat_budget = 4'194'304;
// Earlier runs compared with a line run when looking for a run drawn twice.
inline constexpr std::uint32_t repeated_run_budget = 32;
// Overlap tests per glyph, on average, when a line's glyph ranges overlap.
inline constexpr std::uint64_t line_overlap_budget_per_glyph = 16;
// Pair tests of one group's line assembly (merging runs, gathering them into
// blocks, ordering the blocks), which compare runs and blocks pairwise. An
// ordinary page needs far fewer; past this, runs stay unmerged, each further
// run opens a block of its own and the blocks left are read top to bottom.
inline constexpr std::uint64_t max_layout_pair_tests = 64'000'000;

}  // namespace quill::render
