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

}  // namespace quill::engine::limits
