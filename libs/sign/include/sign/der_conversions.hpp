#pragma once
// DER-level conversions shared by certificate and signature readers. Pure;
// any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "sign/der.hpp"

namespace quill::sign {

// The first element whose tag octet is 0xA0 (context-specific, constructed, 0).
std::optional<DerElement> first_context_zero_element(std::vector<DerElement> elements);

// The dotted text of every element read as an object identifier; none as
// soon as one is not readable as one.
std::optional<std::vector<std::string>> oid_text_list(std::vector<DerElement> elements);

// A non-negative big-endian integer as exactly `width` bytes: leading zeros
// dropped, then zeros put in front; none when it needs more than `width`.
std::optional<std::vector<std::uint8_t>> left_pad_integer(std::size_t width, ByteView integer);

// read_pss_hash_algorithm lives with the signature algorithms.

}  // namespace quill::sign
