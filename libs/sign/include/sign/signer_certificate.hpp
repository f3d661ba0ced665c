#pragma once
// The certificate of a CMS signed data's signer, found among the
// certificates it carries. Pure; any thread.

#include <optional>

#include "sign/certificate.hpp"
#include "sign/cms.hpp"

namespace quill::sign {

// By subject key identifier, or by issuer and serial (one leading zero
// octet ignored on each side); the first match in certificate order. The
// pointer refers into `signed_data`.
const Certificate* find_signer_certificate(const SignedData& signed_data);

}  // namespace quill::sign
