#pragma once
// Checks a CMS SignerInfo's signature value against the signer's key, trying
// the digest the signature algorithm names and then the SignerInfo's own,
// and adds the weak-hash and digest-mismatch notes.

#include <string_view>
#include <vector>

#include "sign/certificate.hpp"
#include "sign/cms.hpp"

namespace quill::sign {

// `content_digest` is used only when the SignerInfo has no signed
// attributes. Notes of a failed attempt never reach `notes`; the weak-hash
// sentences are added only when `notes` does not hold them yet.
Result<bool> verify_signer_signature(const SignerInfo& signer, const Certificate& certificate, ByteView content_digest,
                                     std::vector<std::string_view>& notes);

// For CRL and OCSP signatures: true only for a valid signature; every
// failure, malformed input included, answers false.
bool verify_with_algorithm(ByteView signed_bytes, ByteView algorithm_der, ByteView signature,
                           const Certificate& certificate);

// The certificate library's name for the same check.
inline Result<bool> verify_signer_info(const SignerInfo& signer, const Certificate& certificate,
                                       ByteView content_digest, std::vector<std::string_view>& notes) {
  return verify_signer_signature(signer, certificate, content_digest, notes);
}

}  // namespace quill::sign
