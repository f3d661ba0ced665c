#pragma once
// Certificates from stored encodings: one DER certificate, a DER
// certificates-only PKCS #7 bundle, or PEM text with CERTIFICATE, PKCS7 or
// CMS blocks among others; and PEM text for one certificate. Pure functions.

#include <optional>
#include <string>
#include <vector>

#include "sign/certificate.hpp"
#include "sign/der.hpp"
#include "sign/error.hpp"
#include "sign/name.hpp"

namespace quill::sign {

// A non-empty list in file order, or the error.
Result<std::vector<Certificate>> load_certificates(ByteView bytes);

// The subject of a certificate the full reader may refuse; nothing when
// even that cannot be read.
std::optional<X509Name> certificate_subject_name(ByteView bytes);

// "-----BEGIN CERTIFICATE-----", 64-character Base64 lines, LF line ends.
std::string certificate_to_pem(const Certificate& certificate);
// The name the signing screens use for the same text.
inline std::string certificate_pem(const Certificate& certificate) { return certificate_to_pem(certificate); }

}  // namespace quill::sign
