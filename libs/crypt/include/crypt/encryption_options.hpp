#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quill::crypt {

// The cipher and revision of a new encryption.
enum class Algorithm : std::uint8_t {
  Rc4_40 = 0,   // V 1, R 2
  Rc4_128 = 1,  // V 2, R 3
  Aes128 = 2,   // V 4, R 4
  Aes256 = 3,   // V 5, R 6
};

// What a new encryption is made from. Holds passwords and the secret seed:
// never log or print it.
struct EncryptionOptions {
  // Unpredictable bytes from the caller (a CSPRNG); the AES-256 file key,
  // salts and /Perms filler are derived from them.
  std::array<std::uint8_t, 32> seed{};
  std::string user_password;   // UTF-8, may be empty
  std::string owner_password;  // UTF-8, may be empty
  std::uint32_t permissions = 0;  // wanted /P bits
  Algorithm algorithm = Algorithm::Aes256;
  bool encrypt_metadata = true;
};

}  // namespace quill::crypt
