#pragma once
// Whether a certificate may sign documents: key usage, extended key usage
// and unrecognised critical extensions, read from the certificate alone
// (chain, validity and revocation are judged elsewhere). Pure; any thread.

#include <optional>
#include <string>

#include "sign/certificate.hpp"
#include "sign/sign_message.hpp"

namespace quill::sign {

// Nothing when the certificate may sign documents; otherwise the first
// failed test as a sentence of the wording list.
std::optional<SignMessage> check_signer_certificate(const Certificate& certificate);

// The same problem as a clause for the identity lister: "it does not allow
// digital signatures (…)"; nothing when the certificate passes.
std::optional<std::string> signer_certificate_problem(const Certificate& certificate);

}  // namespace quill::sign
