#pragma once
// New digital IDs: a self-signed certificate for a new key and the
// password-protected PKCS #12 file that carries both. Returns bytes and
// writes no file. Pure apart from the system's random source; any thread.

#include <cstdint>
#include <string_view>
#include <vector>

#include "sign/certificate.hpp"
#include "sign/digest.hpp"
#include "sign/digital_id_file.hpp"
#include "sign/name.hpp"
#include "sign/private_key.hpp"
#include "sign/utc_date_time.hpp"

namespace quill::sign {

// RSA rows carry NULL parameters, ECDSA rows none.
std::vector<std::uint8_t> signature_algorithm_identifier(const PrivateKey& key, DigestAlgorithm digest);

// `years` later on the same date; 29 February becomes 28 February in a
// common year, which other software would refuse as a date.
UtcDateTime years_later(const UtcDateTime& start, std::uint32_t years);

Result<Certificate> build_self_signed_certificate(const X509Name& subject, const PrivateKey& key,
                                                  const UtcDateTime& not_before, std::uint32_t years,
                                                  ByteView serial);

// PBES2/AES-256-CBC, 600,000 iterations and an HMAC-SHA-256 MAC.
Result<std::vector<std::uint8_t>> write_pkcs12_digital_id(const DigitalId& id, std::string_view password);

// The serial of a new ID: the first 8 octets of SHA-256(name, seconds as 64-bit big-endian).
std::vector<std::uint8_t> new_digital_id_serial(std::string_view name, std::int64_t unix_seconds);

}  // namespace quill::sign
