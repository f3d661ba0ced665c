#include "sign/signer_certificate.hpp"

#include <algorithm>

namespace quill::sign {

namespace {

bool identifies(const SignerIdentifier& sid, const Certificate& c) {
  if (const auto* ski = std::get_if<SubjectKeyIdentifier>(&sid)) return c.subject_key_id == ski->key_id;
  const auto& ias = std::get<IssuerAndSerialNumber>(sid);
  if (c.issuer.der != ias.issuer) return false;
  // An empty serial only matches an empty one; the zero rule keeps that.
  return std::ranges::equal(serial_without_leading_zero(c.serial), serial_without_leading_zero(ias.serial));
}

}  // namespace

const Certificate* find_signer_certificate(const SignedData& signed_data) {
  for (const auto& c : signed_data.certificates)
    if (identifies(signed_data.signer.sid, c)) return &c;
  return nullptr;
}

std::optional<Certificate> SignedData::signer_certificate() const {
  if (const auto* c = find_signer_certificate(*this)) return *c;
  return std::nullopt;
}

}  // namespace quill::sign
