#pragma once
// Signature-value verification: is this value a valid signature under this
// key and scheme over this digest (or, for Ed25519, this message)? Answers
// true, false, or an error only for an unusable key or an unsupported
// combination. Notes (fixed sentences) are appended to the caller's list.
// Pure functions; any thread.

#include <string_view>
#include <vector>

#include "sign/der.hpp"
#include "sign/digest.hpp"
#include "sign/public_key.hpp"
#include "sign/signature_algorithm.hpp"

namespace quill::sign {

using Notes = std::vector<std::string_view>;

// verify_signature_value, then the weak-RSA-key note after a valid answer.
Result<bool> check_signature_value(const PublicKeyInfo& key, const SignatureScheme& scheme, DigestAlgorithm digest,
                                   ByteView digest_bytes, ByteView signature, Notes& notes);
Result<bool> verify_signature_value(const PublicKeyInfo& key, const SignatureScheme& scheme, DigestAlgorithm digest,
                                    ByteView digest_bytes, ByteView signature, Notes& notes);
// Ed25519 signs the message itself; strict RFC 8032 checks.
Result<bool> verify_ed25519_signature(const PublicKeyInfo& key, const SignatureScheme& scheme, ByteView message,
                                      ByteView signature);

}  // namespace quill::sign
