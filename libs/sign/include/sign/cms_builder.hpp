#pragma once
// The detached CMS SignedData of a new signature (ETSI.CAdES.detached): one
// signer by issuer and serial number, the content-type, message-digest and
// signing-certificate-v2 attributes, the certificates in the order given;
// and the same structure with a time-stamp token added. Pure apart from the
// key's signing operation; any thread.

#include <cstdint>
#include <span>
#include <vector>

#include "sign/certificate.hpp"
#include "sign/digest.hpp"
#include "sign/error.hpp"
#include "sign/private_key.hpp"

namespace quill::sign {

// `digest` is SHA-384 for a P-384 key and SHA-256 otherwise (the caller
// decides); `content_digest` is the digest of the signed byte ranges.
Result<std::vector<std::uint8_t>> build_signed_data(const PrivateKey& key, const Certificate& signer,
                                                    std::span<const Certificate> chain, DigestAlgorithm digest,
                                                    ByteView content_digest);

// Adds the token as the signer's unsigned attribute; everything signed stays
// byte for byte.
Result<std::vector<std::uint8_t>> add_timestamp_token(ByteView signed_data, ByteView token);

}  // namespace quill::sign
