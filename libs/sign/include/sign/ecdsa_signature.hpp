#pragma once
// ECDSA signature values: DER SEQUENCE { r, s } or raw r || s, brought to the
// fixed-size form for verification, and store-made raw values encoded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "sign/der.hpp"
#include "sign/public_key.hpp"

namespace quill::sign {

// r || s, each exactly `scalar_size` bytes, or nothing. Appends the
// non-canonical or raw-value note to `notes`; a note stays even when the
// conversion then fails.
std::optional<std::vector<std::uint8_t>> read_ecdsa_signature(ByteView value, std::size_t scalar_size,
                                                              std::vector<std::string_view>& notes);

// The CMS signature value for a raw signature returned by a key store.
Result<std::vector<std::uint8_t>> encode_store_signature(const PublicKeyInfo& key, ByteView raw);

// Leading zeros dropped, then zero-padded to `width`; nothing when too long.
std::optional<std::vector<std::uint8_t>> to_fixed_width_uint(ByteView value, std::size_t width);

}  // namespace quill::sign
