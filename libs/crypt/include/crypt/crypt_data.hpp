#pragma once

#include <cstdint>

#include "crypt/bytes.hpp"
#include "crypt/encryption_parameters.hpp"

namespace quill::crypt {

// The key of one object (Algorithms 1 and 1.A): the file key itself for
// AesV3, else MD5(file key, object number, generation[, "sAlT" for AesV2])
// cut to min(file key length + 5, 16) bytes.
Bytes object_key(ByteView file_key, CryptMethod method,
                 std::uint32_t object_number, std::uint16_t generation);

// Encrypts (encrypt true) or decrypts one string or stream body of an object.
// Never fails: AES data under 16 bytes decrypts to nothing, a partial last
// block is ignored, and bad padding leaves the decrypted bytes as they are.
// AES encryption takes its IV from a digest of key, object and plaintext, so
// equal input gives equal output.
Bytes crypt_data(ByteView file_key, CryptMethod method,
                 std::uint32_t object_number, std::uint16_t generation,
                 ByteView data, bool encrypt);

}  // namespace quill::crypt
