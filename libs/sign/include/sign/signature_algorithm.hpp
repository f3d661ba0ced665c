#pragma once
// Signature algorithm identifiers: an AlgorithmIdentifier read into the
// scheme and the digest it names.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "sign/der.hpp"
#include "sign/digest.hpp"

namespace quill::sign {

struct RsaPkcs1Scheme {
  bool operator==(const RsaPkcs1Scheme&) const = default;
};
struct RsaPssScheme {
  std::uint64_t salt_length = 20;
  DigestAlgorithm mgf1_digest = DigestAlgorithm::Sha1;
  bool operator==(const RsaPssScheme&) const = default;
};
struct EcdsaScheme {
  bool operator==(const EcdsaScheme&) const = default;
};
struct Ed25519Scheme {
  bool operator==(const Ed25519Scheme&) const = default;
};
using SignatureScheme = std::variant<RsaPkcs1Scheme, RsaPssScheme, EcdsaScheme, Ed25519Scheme>;

struct SignatureAlgorithm {
  SignatureScheme scheme;
  std::optional<DigestAlgorithm> digest;  // none for bare key identifiers and Ed25519
};

Result<SignatureAlgorithm> parse_signature_algorithm(const DerElement& element);
// The RSASSA-PSS parameters; nullptr when the identifier has none.
Result<SignatureAlgorithm> parse_pss_parameters(const DerElement* parameters);
// A digest AlgorithmIdentifier inside PSS parameters: "PSS hash" when it
// has no children, "digest {}" when the digest is not supported.
Result<DigestAlgorithm> read_pss_hash_algorithm(const DerElement& element);

}  // namespace quill::sign
