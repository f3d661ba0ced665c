#include "sign/crl.hpp"

#include <algorithm>

#include "sign/limits.hpp"
#include "sign/signer_check.hpp"

namespace quill::sign {

namespace {

std::unexpected<SignError> revocation_error(std::string_view text) {
  return malformed("revocation: " + std::string(text));
}

std::vector<std::uint8_t> copy(ByteView bytes) { return {bytes.begin(), bytes.end()}; }

bool is_time_tag(std::uint8_t tag) { return tag == 0x17 || tag == 0x18; }

Result<std::vector<RevokedEntry>> read_revoked(const DerElement& sequence) {
  auto entries = der_children(sequence);
  if (!entries) return std::unexpected(entries.error());
  std::vector<RevokedEntry> out;
  out.reserve(entries->size());
  for (const auto& entry : *entries) {
    auto fields = der_children(entry);
    if (!fields) return std::unexpected(fields.error());
    if (fields->size() < 2) return revocation_error("revoked entry");
    auto date = der_time((*fields)[1]);
    if (!date) return std::unexpected(date.error());
    out.push_back({copy(serial_without_leading_zero((*fields)[0].content)), *date});
  }
  return out;
}

}  // namespace

Result<Crl> parse_crl(ByteView der) {
  if (der.empty() || der.size() > limits::revocation_bytes)
    return revocation_error("CRL is empty or exceeds the 2 MiB limit");
  auto top = der_read_single(der, false);
  if (!top) return std::unexpected(top.error());
  if (auto t = der_expect_tag(*top, 0x30, "CertificateList"); !t) return std::unexpected(t.error());
  auto parts = der_children(*top);
  if (!parts) return std::unexpected(parts.error());
  if (parts->size() != 3) return revocation_error("CertificateList");
  const auto& tbs = (*parts)[0];

  auto fields = der_children(tbs);
  if (!fields) return std::unexpected(fields.error());
  if (fields->empty()) return revocation_error("tbsCertList");
  std::size_t at = 0;
  if ((*fields)[0].tag == 0x02) {
    if (fields->size() < 2) return revocation_error("tbsCertList");
    at = 2;  // version and the inner algorithm
  } else {
    at = 1;  // the inner algorithm
  }
  Crl crl;
  if (at >= fields->size()) return revocation_error("tbsCertList");
  crl.issuer = copy((*fields)[at++].whole);
  if (at >= fields->size()) return revocation_error("tbsCertList");
  auto this_update = der_time((*fields)[at++]);
  if (!this_update) return std::unexpected(this_update.error());
  crl.this_update = *this_update;
  if (at < fields->size() && is_time_tag((*fields)[at].tag)) {
    auto next = der_time((*fields)[at++]);
    if (!next) return std::unexpected(next.error());
    crl.next_update = *next;
  }
  // List extensions ([0]) and anything else are not read.
  if (at < fields->size() && (*fields)[at].tag == 0x30) {
    auto revoked = read_revoked((*fields)[at]);
    if (!revoked) return std::unexpected(revoked.error());
    crl.revoked = std::move(*revoked);
  }

  auto signature = der_bit_string_bytes((*parts)[2]);
  if (!signature) return std::unexpected(signature.error());
  crl.tbs_der = copy(tbs.whole);
  crl.signature_algorithm_der = copy((*parts)[1].whole);
  crl.signature = copy(*signature);
  return crl;
}

RevocationStatus check_crl_status(const Crl& crl, const Certificate& certificate, const Certificate& issuer,
                                  const UtcDateTime& moment) {
  if (crl.issuer != issuer.subject.der || crl.issuer != certificate.issuer.der) return RevocationStatus::undetermined();
  if (!verify_with_algorithm(crl.tbs_der, crl.signature_algorithm_der, crl.signature, issuer))
    return RevocationStatus::undetermined();
  if (moment < crl.this_update) return RevocationStatus::undetermined();
  if (crl.next_update && *crl.next_update < moment) return RevocationStatus::undetermined();
  const ByteView serial = serial_without_leading_zero(certificate.serial);
  for (const auto& entry : crl.revoked) {
    if (std::ranges::equal(entry.serial, serial)) return RevocationStatus::revoked(entry.date);
  }
  return RevocationStatus::good();
}

}  // namespace quill::sign
