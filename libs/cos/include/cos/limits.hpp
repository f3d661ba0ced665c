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
// Depth to which owned_data_size looks into an object.
inline constexpr int owned_size_depth = 5;

}  // namespace quill::cos::limits
