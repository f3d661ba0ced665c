#pragma once
// Every bound and fixed constant of the engine, in one place.

#include <cstddef>
#include <cstdint>

namespace quill::engine::limits {

// Output limit of every decode of the object model the engine loads.
inline constexpr std::uint64_t decode_limit = 1073741824;  // 1 GiB
// Undo revisions kept per document.
inline constexpr std::size_t max_undo_revisions = 100;
// Notices and inspection warnings kept per document.
inline constexpr std::size_t max_notices = 50;
// Seed of the file identifier of every save that needs a new one: the same
// content always gets the same identifier.
inline constexpr std::uint64_t save_id_seed = 0x5155494C4C4F5241ull;
// Renamed fields named in the warning of a page import.
inline constexpr std::size_t renamed_fields_listed = 5;
// Render workers: at most this many processors are counted.
inline constexpr unsigned max_render_processors = 8;
// Render workers when the processor count can't be read.
inline constexpr unsigned unknown_processor_workers = 3;

// The largest file a link to another file may open.
inline constexpr std::uint64_t linked_file_bytes = 1ull << 30;
// The picture intake: file size, decoder side and memory limits, pixel
// count, and the working size every accepted picture is shrunk to.
inline constexpr std::size_t picture_file_bytes = 4u << 20;
inline constexpr std::uint32_t picture_decoder_side = 8192;
inline constexpr std::uint64_t picture_decoder_memory = 128ull << 20;
inline constexpr std::uint64_t picture_pixels = 32ull << 20;
inline constexpr std::uint64_t picture_working_pixels = 1ull << 22;
inline constexpr std::uint32_t picture_working_side = 4096;

}  // namespace quill::engine::limits
