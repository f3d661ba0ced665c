#pragma once
// Decryption of the encrypted parts of digital-ID files (PBES2 and the
// PKCS #12 password-based schemes) and encryption of new ones (PBES2,
// PBKDF2-HMAC-SHA-256, AES-256-CBC). Every decryption fault is reported as
// the wrong password. Pure functions apart from the system's random source.

#include <cstdint>
#include <string_view>
#include <vector>

#include "sign/der.hpp"
#include "sign/error.hpp"

namespace quill::sign {

enum class CbcCipher { Aes128, Aes192, Aes256, DesEde3, Rc2 };

// Effective key bits matter for RC2 only. The result is the plaintext with
// its PKCS #7 padding removed; the caller cleanses it when it is a secret.
Result<std::vector<std::uint8_t>> cbc_decrypt(CbcCipher cipher, unsigned rc2_effective_bits, ByteView key,
                                              ByteView iv, ByteView ciphertext);

// `algorithm` is an AlgorithmIdentifier element of the file.
Result<std::vector<std::uint8_t>> decrypt_pkcs12_content(const DerElement& algorithm, std::string_view password,
                                                         ByteView ciphertext, std::uint64_t& budget);

// SEQUENCE { AlgorithmIdentifier, OCTET STRING ciphertext }.
Result<std::vector<std::uint8_t>> pbes2_encrypt(std::string_view password, ByteView plaintext);

// 16 bytes from the system's random source.
Result<std::vector<std::uint8_t>> random_salt();
// Any number of random bytes; "no randomness: unexpected situation" on failure.
Result<void> fill_random(std::span<std::uint8_t> out);

// PBKDF2 iterations of new files.
inline constexpr std::uint32_t PBES2_WRITE_ITERATIONS = 600'000;

}  // namespace quill::sign
