#pragma once
// Bounds of the signature library, in one place.

#include <cstddef>
#include <cstdint>

namespace quill::sign::limits {

// Indefinite-length BER elements open inside one another; the scan recurses
// once per level, so hostile input cannot exhaust the stack.
inline constexpr unsigned ber_indefinite_depth = 48;
// Levels of segmented (constructed) OCTET STRINGs joined into one value.
inline constexpr unsigned octet_string_segment_depth = 16;
// Definite lengths have at most this many long-form octets (below 4 GiB).
inline constexpr unsigned der_length_octets = 4;
// Value octets of an INTEGER read as an unsigned 64-bit number.
inline constexpr std::size_t small_integer_octets = 9;
// An OID arc above this cannot take another 7-bit group without overflow.
inline constexpr std::uint64_t oid_arc_before_shift = (std::uint64_t{1} << 57) - 1;

// Revocation lists and OCSP responses, inclusive.
inline constexpr std::size_t revocation_bytes = 2 * 1024 * 1024;
// RFC 3161 server responses and the tokens inside them, inclusive.
inline constexpr std::size_t timestamp_response_bytes = 4 * 1024 * 1024;
inline constexpr std::size_t timestamp_token_bytes = 2 * 1024 * 1024;

// The change analysis after signing. Objects recorded from the signed
// pages' resources, and how deep that walk goes.
inline constexpr std::size_t resource_objects = 50'000;
inline constexpr std::uint8_t resource_depth = 32;
// Nodes searched for a page's /Resources: the page and its ancestors.
inline constexpr std::size_t resource_holders = 64;
// Items taken from a /DSS tree; the deepest level of store comparison that
// still recurses; array elements compared one by one.
inline constexpr std::size_t store_items = 100'000;
inline constexpr std::uint8_t store_compare_depth = 3;
inline constexpr std::size_t store_array_elements = 10'000;
// The scan for document timestamps no field references is reused only
// while at most this many objects changed and timestamps were found.
inline constexpr std::size_t timestamp_scan_numbers = 4096;

}  // namespace quill::sign::limits
