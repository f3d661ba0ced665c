#include "sign/certificate.hpp"

#include <fmt/format.h>

#include "sign/field_errors.hpp"
#include "sign/oids.hpp"

namespace quill::sign {

namespace {

constexpr std::string_view recognised_critical[] = {
    oid::basic_constraints, oid::key_usage,         oid::subject_key_identifier, oid::authority_key_identifier,
    oid::extended_key_usage, oid::crl_distribution_points, oid::subject_alt_name,   oid::issuer_alt_name,
    oid::certificate_policies, oid::authority_info_access, oid::qc_statements,
};

bool is_recognised(std::string_view id) {
  for (auto r : recognised_critical)
    if (r == id) return true;
  return false;
}

Result<void> read_extensions(Certificate& cert, const DerElement& wrapper) {
  auto inner = der_read_single(wrapper.content, false);
  if (!inner) return std::unexpected(inner.error());
  auto extensions = der_children(*inner);
  if (!extensions) return std::unexpected(extensions.error());
  for (const auto& ext : *extensions) {
    auto parts = der_children(ext);
    if (!parts) return std::unexpected(parts.error());
    if (parts->empty()) continue;
    auto id = der_oid_text(parts->front());
    if (!id) continue;
    const DerElement& value = parts->back();
    if (value.tag != 0x04) continue;
    const bool critical = parts->size() == 3 && (*parts)[1].tag == 0x01 &&
                          !((*parts)[1].content.size() == 1 && (*parts)[1].content[0] == 0);
    if (critical && !is_recognised(*id)) cert.unrecognised_critical_extensions.push_back(*id);
    apply_certificate_extension(cert, *id, value.content);
  }
  return {};
}

}  // namespace

Result<Certificate> parse_certificate(ByteView der) {
  auto top = der_read_single(der, false);
  if (!top) return std::unexpected(top.error());
  if (auto t = der_expect_tag(*top, 0x30, "Certificate"); !t) return std::unexpected(t.error());
  auto parts = der_children(*top);
  if (!parts) return std::unexpected(parts.error());
  if (parts->size() != 3) return malformed("Certificate");
  auto tbs = der_children((*parts)[0]);
  if (!tbs) return std::unexpected(tbs.error());

  Certificate cert;
  std::size_t at = 0;
  const auto& f = *tbs;
  if (f.empty()) return std::unexpected(serial_field_error());
  if (f[0].tag == 0xA0) {
    auto v = der_read_single(f[0].content, false);
    auto n = v ? der_small_uint(*v) : Result<std::uint64_t>(std::unexpected(v.error()));
    cert.version = n ? *n : 2;
    ++at;
    if (at >= f.size()) return std::unexpected(serial_field_error());
  }
  if (auto s = der_expect_tag(f[at], 0x02, "serial"); !s) return std::unexpected(s.error());
  cert.serial.assign(f[at].content.begin(), f[at].content.end());
  ++at;
  ++at;  // the inner signature algorithm is not read
  if (at >= f.size()) return std::unexpected(issuer_field_error());
  auto issuer = parse_x509_name(f[at]);
  if (!issuer) return std::unexpected(issuer.error());
  cert.issuer = std::move(*issuer);
  if (++at >= f.size()) return std::unexpected(validity_field_error());
  auto validity = der_children(f[at]);
  if (!validity) return std::unexpected(validity.error());
  if (validity->size() != 2) return std::unexpected(validity_field_error());
  if (++at >= f.size()) return std::unexpected(subject_field_error());
  auto subject = parse_x509_name(f[at]);
  if (!subject) return std::unexpected(subject.error());
  cert.subject = std::move(*subject);
  if (++at >= f.size()) return std::unexpected(public_key_field_error());
  auto key = parse_subject_public_key_info(f[at]);
  if (!key) return std::unexpected(key.error());
  cert.public_key = std::move(*key);
  for (++at; at < f.size(); ++at) {
    if (f[at].tag != 0xA3) continue;
    if (auto r = read_extensions(cert, f[at]); !r) return std::unexpected(r.error());
  }

  cert.der.assign(der.begin(), der.end());
  cert.tbs_der.assign((*parts)[0].whole.begin(), (*parts)[0].whole.end());
  cert.signature_algorithm_der.assign((*parts)[1].whole.begin(), (*parts)[1].whole.end());
  auto signature = der_bit_string_bytes((*parts)[2]);
  if (!signature) return std::unexpected(signature.error());
  cert.signature.assign(signature->begin(), signature->end());
  auto not_before = der_time((*validity)[0]);
  if (!not_before) return std::unexpected(not_before.error());
  auto not_after = der_time((*validity)[1]);
  if (!not_after) return std::unexpected(not_after.error());
  cert.not_before = *not_before;
  cert.not_after = *not_after;
  return cert;
}

std::string Certificate::serial_hex() const {
  std::string out;
  for (auto b : serial) out += fmt::format("{:02X}", b);
  return out;
}

bool Certificate::is_valid_at(const UtcDateTime& time) const { return not_before <= time && time <= not_after; }

}  // namespace quill::sign
