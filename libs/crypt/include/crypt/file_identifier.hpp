#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quill::crypt {

// A new file identifier (/ID) for a document that gets a password, made from
// the same 32-byte seed as the encryption. The derivation is one-way and uses
// a label of its own, so the public /ID reveals nothing of the key material:
// the first 16 bytes of SHA-256(seed || "brightfolio id").
std::array<std::uint8_t, 16> new_file_identifier(std::span<const std::uint8_t, 32> seed);

}  // namespace quill::crypt
