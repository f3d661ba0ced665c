#pragma once
// RC2 (RFC 2268) block decryption, for digital-ID files written with the
// old PKCS #12 schemes. Pure; no state beyond the expanded key.

#include <array>
#include <cstdint>
#include <span>

namespace quill::sign {

class Rc2 {
 public:
  // key of 1 to 128 bytes; effective bits 1 to 1024.
  Rc2(std::span<const std::uint8_t> key, unsigned effective_bits);
  ~Rc2();
  Rc2(const Rc2&) = delete;
  Rc2& operator=(const Rc2&) = delete;

  void decrypt_block(const std::uint8_t in[8], std::uint8_t out[8]) const;
  void encrypt_block(const std::uint8_t in[8], std::uint8_t out[8]) const;

 private:
  std::array<std::uint16_t, 64> k_{};
};

}  // namespace quill::sign
