#pragma once
// Private keys of digital IDs: reading PKCS #8, making new keys, and
// signing (RSA PKCS #1 v1.5 and deterministic ECDSA of RFC 6979).
// A PrivateKey owns its secret; scalars and encodings are overwritten when
// released. Values may be moved and copied; signing is thread-safe.

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "sign/der.hpp"
#include "sign/digest.hpp"
#include "sign/error.hpp"
#include "sign/public_key.hpp"

typedef struct evp_pkey_st EVP_PKEY;

namespace quill::sign {

// Secret bytes overwritten with zeros when released.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  SecretBytes(const SecretBytes&) = default;
  SecretBytes& operator=(const SecretBytes& other);
  SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) {}
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  ~SecretBytes();
  ByteView view() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

struct PrivateKey {
  struct Rsa {
    std::shared_ptr<EVP_PKEY> key;  // immutable once read; OpenSSL signs from any thread
  };
  struct P256 {
    SecretBytes scalar;  // 32 octets
  };
  struct P384 {
    SecretBytes scalar;  // 48 octets
  };
  // A key that stays in a certificate store; only its signing operation is held.
  struct Store {
    std::function<Result<std::vector<std::uint8_t>>(DigestAlgorithm, ByteView)> sign;
  };

  std::variant<Rsa, P256, P384, Store> secret;
  PublicKeyInfo public_key;
  SecretBytes pkcs8_der;  // exactly the bytes read; empty for a store key
};

Result<PrivateKey> read_private_key(ByteView pkcs8);
Result<PrivateKey> generate_rsa_key(unsigned bits);
Result<PrivateKey> generate_ec_key();
// The interface's key-type identifiers: "p256", "rsa3072", "rsa4096", else RSA-2048.
Result<PrivateKey> generate_key_for_type(std::string_view key_type);

// RSA: PKCS #1 v1.5; ECDSA: DER SEQUENCE { r, s } with an RFC 6979 nonce.
Result<std::vector<std::uint8_t>> sign_with_private_key(const PrivateKey& key, DigestAlgorithm digest, ByteView data);

}  // namespace quill::sign
