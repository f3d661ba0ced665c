#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include "crypt/bytes.hpp"
#include "crypt/encryption_parameters.hpp"
#include "crypt/error.hpp"

// Password checks and key derivation of revisions 5 and 6 (AES-256 files).
namespace quill::crypt {

// Algorithm 2.B (revision 6) or plain SHA-256 (revision 5) over the prepared
// password, an 8-byte salt and udata (empty, or the first 48 bytes of /U).
// Always 32 bytes.
Bytes hash_r6(ByteView password, ByteView salt, ByteView udata, std::int64_t revision);

struct AesPasswordMatch {
  Bytes file_key;  // 32 bytes
  bool user_only;
};

// Algorithms 2.A, 11 and 12: prepares the password with SASLprep, tries it as
// the owner password, then as the user password, and decrypts the file key
// from /OE or /UE. Malformed when /O or /U is under 48 bytes, or the /OE or /UE
// that the matching test needs is under 32 bytes; WrongPassword when neither
// test matches.
std::expected<AesPasswordMatch, Error> check_password_aes(
    const EncryptionParameters& parameters, std::string_view password);

}  // namespace quill::crypt
