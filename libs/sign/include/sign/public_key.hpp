#pragma once
// The public key of a certificate, read from its SubjectPublicKeyInfo.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "sign/der.hpp"

namespace quill::sign {

using KeyBytes = std::vector<std::uint8_t>;

struct RsaKey {
  KeyBytes modulus;          // big-endian, one leading zero octet removed
  KeyBytes public_exponent;  // likewise
  bool operator==(const RsaKey&) const = default;
};
// SEC1 point bytes as carried in the certificate (not validated here).
struct P256Key {
  KeyBytes point;
  bool operator==(const P256Key&) const = default;
};
struct P384Key {
  KeyBytes point;
  bool operator==(const P384Key&) const = default;
};
struct P521Key {
  KeyBytes point;
  bool operator==(const P521Key&) const = default;
};
struct BrainpoolP256r1Key {
  KeyBytes point;
  bool operator==(const BrainpoolP256r1Key&) const = default;
};
struct BrainpoolP384r1Key {
  KeyBytes point;
  bool operator==(const BrainpoolP384r1Key&) const = default;
};
struct BrainpoolP512r1Key {
  KeyBytes point;
  bool operator==(const BrainpoolP512r1Key&) const = default;
};
struct Ed25519Key {
  KeyBytes key;  // as carried; the length is checked when it is used
  bool operator==(const Ed25519Key&) const = default;
};
struct UnsupportedKey {
  std::string label;  // "public key algorithm {}" or "elliptic curve {}"
  KeyBytes spki_der;  // the complete SubjectPublicKeyInfo
  bool operator==(const UnsupportedKey&) const = default;
};

// Callers compare the variant index: 0 RSA, 1-6 the curves, 7 Ed25519, 8 unsupported.
using PublicKeyInfo = std::variant<RsaKey, P256Key, P384Key, P521Key, BrainpoolP256r1Key, BrainpoolP384r1Key,
                                   BrainpoolP512r1Key, Ed25519Key, UnsupportedKey>;

Result<PublicKeyInfo> parse_subject_public_key_info(const DerElement& element);
std::vector<std::uint8_t> encode_subject_public_key_info(const PublicKeyInfo& key);
// "RSA 2048-bit", "ECDSA P-384", "Ed25519", "unsupported (…)".
std::string key_algorithm_label(const PublicKeyInfo& key);
// Bits of an RSA modulus counted from its first set bit.
unsigned rsa_modulus_bits(std::span<const std::uint8_t> modulus);
// The subjectPublicKey BIT STRING content; empty when it cannot be found.
std::vector<std::uint8_t> public_key_bits(const PublicKeyInfo& key);

}  // namespace quill::sign
