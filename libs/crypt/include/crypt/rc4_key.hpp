#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "crypt/bytes.hpp"
#include "crypt/encryption_parameters.hpp"

// Password checks and key derivation of revisions 2 to 4 (RC4 and AES-128
// files). Passwords here are PDFDocEncoding bytes, unpadded (at most 32 used).
namespace quill::crypt {

// File key length in bytes: 5 for R 2, else /Length clamped to 40..128 / 8.
std::size_t key_length(const EncryptionParameters& parameters);

// Algorithm 2: the file key from a password, /O, /P, first_id and, for R 4
// with encrypt_metadata false, FF FF FF FF.
Bytes compute_file_key(ByteView password, const EncryptionParameters& parameters,
                       ByteView first_id);

// Algorithms 4 and 5: the 32-byte /U value for a file key.
Bytes compute_u(ByteView file_key, std::int64_t revision, ByteView first_id);

// Algorithm 6: the file key when the password is the user password. R 2
// compares 32 bytes of /U, R 3 and 4 compare 16. An R 4 file with
// encrypt_metadata false is tried again as if it were true.
std::optional<Bytes> check_user_password(ByteView password,
                                         const EncryptionParameters& parameters,
                                         ByteView first_id);

// Algorithm 3, steps a to d: the RC4 key that encrypts /O.
Bytes owner_key(ByteView owner_password, const EncryptionParameters& parameters);

struct OwnerMatch {
  Bytes file_key;
  Bytes user_password;  // read back from /O, padding removed
};

// Algorithm 7: decrypts /O with the owner key and checks the result as the
// user password.
std::optional<OwnerMatch> check_owner_password(ByteView password,
                                               const EncryptionParameters& parameters,
                                               ByteView first_id);

}  // namespace quill::crypt
