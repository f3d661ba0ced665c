#pragma once
// Password-based key derivation for digital-ID files (RFC 7292 appendix B,
// PBKDF2 of RFC 8018, HMAC) and the file's integrity MAC. Pure functions;
// the round budget belongs to one file read and is not shared.

#include <cstdint>
#include <string_view>
#include <vector>

#include "sign/der.hpp"
#include "sign/digest.hpp"
#include "sign/error.hpp"

namespace quill::sign {

// The rounds of key derivation one digital-ID file may spend in all.
inline constexpr std::uint64_t PKCS12_ROUND_BUDGET = 10'000'000;

// PKCS #12 purpose bytes.
enum class Pkcs12Purpose : std::uint8_t { Key = 1, Iv = 2, Mac = 3 };

// Only SHA-1, SHA-224, SHA-256, SHA-384 and SHA-512 take part.
bool is_pkcs12_digest(DigestAlgorithm digest);

// Charges one derivation of `length` bytes before it runs; returns the
// iteration count as 32 bits.
Result<std::uint32_t> charge_round_budget(std::uint64_t& budget, DigestAlgorithm digest, std::uint64_t iterations,
                                          std::size_t length);

// UTF-16 big-endian code units plus two zero bytes. The caller cleanses it.
std::vector<std::uint8_t> bmp_password(std::string_view password);

std::vector<std::uint8_t> pkcs12_kdf(DigestAlgorithm digest, ByteView password, ByteView salt, Pkcs12Purpose id,
                                     std::uint32_t iterations, std::size_t length);
std::vector<std::uint8_t> pbkdf2_with_prf(DigestAlgorithm prf, ByteView password, ByteView salt,
                                          std::uint32_t iterations, std::size_t length);
std::vector<std::uint8_t> pkcs12_hmac(DigestAlgorithm digest, ByteView key, ByteView data);

// Checks MacData over the authenticated-safe octets (the OCTET STRING's
// content, not its encoding). A mismatch is the wrong-password error.
Result<void> verify_pkcs12_mac(const DerElement& mac_data, std::string_view password, ByteView auth_safe,
                               std::uint64_t& budget);

// Overwrites a secret buffer before it is released.
void cleanse(std::vector<std::uint8_t>& secret);
void cleanse(std::string& secret);

}  // namespace quill::sign
