#pragma once
// Every bound the object library applies to document data, in one place.

#include <cstddef>
#include <cstdint>

namespace quill::cos::limits {

// Largest output of one decode (and of any single filter step).
inline constexpr std::uint64_t decode_limit = 1073741824;  // 1 GiB
// Nesting of arrays and dictionaries while parsing.
inline constexpr int max_nesting = 128;
// Nested object loads on one thread before a reference cycle is assumed.
inline constexpr int max_load_depth = 32;
// Sections followed along a /Prev chain.
inline constexpr int max_xref_sections = 10000;
// Entries of a /Filter or /DecodeParms array whose references a loaded
// stream has resolved.
inline constexpr std::size_t max_resolved_filter_entries = 64;
// Depth to which owned_data_size looks into an object.
inline constexpr int owned_size_depth = 5;

// Cross-reference data.
// Rows of one classic subsection.
inline constexpr std::uint64_t max_xref_subsection_count = 10000000;
// The on-demand index holds at most this many rows and decoded stream bytes;
// larger files are read into a map.
inline constexpr std::uint64_t max_on_demand_xref_entries = 2000000;
inline constexpr std::uint64_t max_on_demand_xref_bytes = 67108864;  // 64 MiB
// A lookup in the on-demand index visits every section until one lists the
// number. A file with more sections than this, whose sections times entries
// pass the work bound, is read into a map, so that visiting every object
// stays near linear in their number.
inline constexpr std::size_t max_on_demand_xref_sections = 64;
inline constexpr std::uint64_t max_on_demand_lookup_work = 33554432;
// Rows one cross-reference stream may decode to.
inline constexpr std::uint64_t max_xref_stream_rows = 8388607;
// Numbers of rows a cross-reference stream lists but its data lacks that
// become suspects (looked for by their headers), per section.
inline constexpr std::uint64_t max_missing_row_suspects = 1048576;
// "startxref" must begin within this many bytes of the end of the file.
inline constexpr std::uint64_t startxref_window = 4096;

// Object caches of a document.
inline constexpr std::size_t object_cache_entries = 1024;
inline constexpr std::uint64_t object_cache_bytes = 33554432;           // 32 MiB of owned data
inline constexpr std::uint64_t object_cache_quick_object_bytes = 262144;  // 256 KiB: larger objects trigger a full check
inline constexpr std::size_t stream_cache_entries = 256;
inline constexpr std::uint64_t stream_cache_bytes = 33554432;  // 32 MiB
// Copies that walk every object keep their caches below these.
inline constexpr std::size_t walk_cache_entries = 128;
inline constexpr std::uint64_t walk_cache_bytes = 8388608;  // 8 MiB
// Members listed by one object stream.
inline constexpr std::int64_t max_object_stream_members = 1000000;

// Writing.
// Members of one object stream written by a full save, and the data bytes
// after which it is closed (a single larger member still gets a stream).
inline constexpr std::uint32_t max_written_stream_members = 100;
inline constexpr std::uint64_t max_written_stream_data = 8388607;
// Object numbers a full save hands out stay below this one.
inline constexpr std::uint32_t max_written_object_number = 4294967295u;

}  // namespace quill::cos::limits
