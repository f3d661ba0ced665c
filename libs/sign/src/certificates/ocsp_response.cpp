#include "sign/ocsp_response.hpp"

#include <algorithm>

#include "sign/limits.hpp"
#include "sign/signer_check.hpp"

namespace quill::sign {

namespace {

constexpr std::string_view basic_response_type = "1.3.6.1.5.5.7.48.1.1";
constexpr std::string_view ocsp_signing_purpose = "1.3.6.1.5.5.7.3.9";

std::unexpected<SignError> revocation_error(std::string_view text) {
  return malformed("revocation: " + std::string(text));
}

std::vector<std::uint8_t> copy(ByteView bytes) { return {bytes.begin(), bytes.end()}; }

// The content of `element` as exactly one element, nothing after it.
Result<DerElement> only_child(const DerElement& element) { return der_read_single(element.content, false); }

Result<std::uint64_t> response_status(const DerElement& element) {
  DerElement as_integer = element;
  as_integer.tag = 0x02;
  auto value = der_small_uint(as_integer);
  if (element.tag != 0x0A || !value) return revocation_error("responseStatus is not a small non-negative ENUMERATED");
  return value;
}

std::optional<DigestAlgorithm> cert_id_hash(std::string_view oid) {
  // The digest table's identifiers, compared as exact text.
  return DigestAlgorithm::from_oid(oid);
}

Result<SingleResponse> read_single_response(const DerElement& element) {
  auto fields = der_children(element);
  if (!fields) return std::unexpected(fields.error());
  if (fields->empty()) return revocation_error("SingleResponse");
  auto cert_id = der_children((*fields)[0]);
  if (!cert_id) return std::unexpected(cert_id.error());
  if (cert_id->size() != 4) return revocation_error("CertID");
  auto algorithm = der_children((*cert_id)[0]);
  if (!algorithm) return std::unexpected(algorithm.error());
  if (algorithm->empty()) return revocation_error("CertID");
  auto oid = der_oid_text((*algorithm)[0]);
  if (!oid) return std::unexpected(oid.error());
  auto hash = cert_id_hash(*oid);
  if (!hash) return revocation_error("unsupported CertID hash");

  SingleResponse single;
  single.hash_algorithm = *hash;
  single.issuer_name_hash = copy((*cert_id)[1].content);
  single.issuer_key_hash = copy((*cert_id)[2].content);
  single.serial = copy(serial_without_leading_zero((*cert_id)[3].content));

  if (fields->size() < 2) return revocation_error("certStatus");
  const auto& status = (*fields)[1];
  if (status.tag == 0x80) {
    single.status = SingleResponse::Good{};
  } else if (status.tag == 0x82) {
    single.status = SingleResponse::Unknown{};
  } else if (status.tag == 0xA1) {
    // Only the revocation time; a reason after it is not read.
    auto first = der_read_header(status.content, false);
    if (!first) return std::unexpected(first.error());
    auto date = der_time(first->element);
    if (!date) return std::unexpected(date.error());
    single.status = SingleResponse::Revoked{*date};
  } else {
    return revocation_error("certStatus");
  }

  if (fields->size() < 3) return revocation_error("SingleResponse");
  auto this_update = der_time((*fields)[2]);
  if (!this_update) return std::unexpected(this_update.error());
  single.this_update = *this_update;
  if (fields->size() >= 4 && (*fields)[3].tag == 0xA0) {
    auto inner = only_child((*fields)[3]);
    if (!inner) return std::unexpected(inner.error());
    auto next = der_time(*inner);
    if (!next) return std::unexpected(next.error());
    single.next_update = *next;
  }
  return single;
}

Result<void> read_response_data(const DerElement& tbs, OcspResponse& out) {
  auto fields = der_children(tbs);
  if (!fields) return std::unexpected(fields.error());
  std::size_t at = 0;
  if (!fields->empty() && (*fields)[0].tag == 0xA0) ++at;  // version
  if (at >= fields->size()) return revocation_error("ResponseData");
  const auto& responder = (*fields)[at++];
  if (responder.tag == 0xA2) {
    auto octets = only_child(responder);
    if (!octets) return std::unexpected(octets.error());
    if (auto t = der_expect_tag(*octets, 0x04, "byKey responderID"); !t) return std::unexpected(t.error());
    out.responder = ResponderByKey{copy(octets->content)};
  } else if (responder.tag == 0xA1) {
    out.responder = ResponderByName{copy(responder.content)};
  } else {
    return revocation_error("responderID");
  }
  if (at >= fields->size()) return revocation_error("ResponseData");
  // producedAt is checked but not kept.
  if (auto produced = der_time((*fields)[at++]); !produced) return std::unexpected(produced.error());
  if (at >= fields->size()) return revocation_error("ResponseData");
  auto singles = der_children((*fields)[at]);
  if (!singles) return std::unexpected(singles.error());
  for (const auto& s : *singles) {
    auto single = read_single_response(s);
    if (!single) return std::unexpected(single.error());
    out.responses.push_back(std::move(*single));
  }
  return {};
}

bool key_hash_matches(const Certificate& c, ByteView key_hash) {
  return std::ranges::equal(digest_bytes(DigestAlgorithm::Sha1, public_key_bits(c.public_key)), key_hash);
}

bool names(const std::optional<std::vector<std::string>>& purposes, std::string_view oid) {
  return purposes && std::find(purposes->begin(), purposes->end(), oid) != purposes->end();
}

}  // namespace

Result<OcspResponse> parse_ocsp_response(ByteView der) {
  if (der.empty() || der.size() > limits::revocation_bytes)
    return revocation_error("OCSP response is empty or exceeds the 2 MiB limit");
  auto top = der_read_single(der, false);
  if (!top) return std::unexpected(top.error());
  if (auto t = der_expect_tag(*top, 0x30, "OCSPResponse"); !t) return std::unexpected(t.error());
  auto parts = der_children(*top);
  if (!parts) return std::unexpected(parts.error());
  if (parts->empty()) return revocation_error("missing responseStatus");
  auto status = response_status((*parts)[0]);
  if (!status) return std::unexpected(status.error());
  if (*status != 0) return revocation_error("responder reported an error (status " + std::to_string(*status) + ")");
  if (parts->size() < 2) return revocation_error("successful response has no responseBytes");
  if (auto t = der_expect_tag((*parts)[1], 0xA0, "responseBytes"); !t) return std::unexpected(t.error());
  auto bytes = only_child((*parts)[1]);
  if (!bytes) return std::unexpected(bytes.error());
  auto typed = der_children(*bytes);
  if (!typed) return std::unexpected(typed.error());
  if (typed->size() != 2) return revocation_error("responseBytes");
  auto type = der_oid_text((*typed)[0]);
  if (!type) return std::unexpected(type.error());
  if (*type != basic_response_type) return revocation_error("unsupported response type");
  auto basic = only_child((*typed)[1]);
  if (!basic) return std::unexpected(basic.error());
  if (auto t = der_expect_tag(*basic, 0x30, "BasicOCSPResponse"); !t) return std::unexpected(t.error());
  auto fields = der_children(*basic);
  if (!fields) return std::unexpected(fields.error());
  if (fields->size() < 3) return revocation_error("BasicOCSPResponse");
  if (auto t = der_expect_tag((*fields)[2], 0x03, "signature"); !t) return std::unexpected(t.error());
  auto signature = der_bit_string_bytes((*fields)[2]);
  if (!signature) return std::unexpected(signature.error());

  OcspResponse response;
  for (std::size_t i = 3; i < fields->size() && !response.responder_certificate; ++i) {
    if ((*fields)[i].tag != 0xA0) continue;
    auto list = der_read_single((*fields)[i].content, false);
    if (!list) continue;
    auto certs = der_children(*list);
    if (!certs) continue;
    for (const auto& c : *certs) {
      if (c.tag != 0x30) continue;
      if (auto parsed = parse_certificate(c.whole)) {
        response.responder_certificate = std::move(*parsed);
        break;
      }
    }
  }
  if (auto r = read_response_data((*fields)[0], response); !r) return std::unexpected(r.error());
  response.tbs_der = copy((*fields)[0].whole);
  response.signature_algorithm_der = copy((*fields)[1].whole);
  response.signature = copy(*signature);
  return response;
}

RevocationStatus check_ocsp_status(const OcspResponse& response, const Certificate& certificate,
                                   const Certificate& issuer, const UtcDateTime& moment) {
  const auto undetermined = RevocationStatus::undetermined();
  const Certificate* delegated = nullptr;
  const Certificate* signer = nullptr;
  const auto& responder_cert = response.responder_certificate;
  if (const auto* by_key = std::get_if<ResponderByKey>(&response.responder)) {
    if (key_hash_matches(issuer, by_key->key_hash)) signer = &issuer;
    else if (responder_cert && key_hash_matches(*responder_cert, by_key->key_hash)) delegated = &*responder_cert;
  } else {
    const auto& name = std::get<ResponderByName>(response.responder).name;
    if (name == issuer.subject.der) signer = &issuer;
    else if (responder_cert && name == responder_cert->subject.der) delegated = &*responder_cert;
  }
  if (delegated) {
    // A responder outside its validity could vouch for anything, so it is
    // held to the moment like every other certificate.
    if (delegated->issuer.der != issuer.subject.der || !delegated->is_signed_by(issuer) ||
        !names(delegated->extended_key_usage, ocsp_signing_purpose) || !delegated->is_valid_at(moment))
      return undetermined;
    signer = delegated;
  }
  if (!signer) return undetermined;
  if (!verify_with_algorithm(response.tbs_der, response.signature_algorithm_der, response.signature, *signer))
    return undetermined;

  const ByteView serial = serial_without_leading_zero(certificate.serial);
  const auto key_bits = public_key_bits(issuer.public_key);
  for (const auto& single : response.responses) {
    if (!std::ranges::equal(digest_bytes(single.hash_algorithm, certificate.issuer.der), single.issuer_name_hash) ||
        !std::ranges::equal(digest_bytes(single.hash_algorithm, key_bits), single.issuer_key_hash) ||
        !std::ranges::equal(serial_without_leading_zero(single.serial), serial))
      continue;
    if (moment < single.this_update) return undetermined;
    if (single.next_update && *single.next_update < moment) return undetermined;
    if (std::holds_alternative<SingleResponse::Good>(single.status)) return RevocationStatus::good();
    if (const auto* revoked = std::get_if<SingleResponse::Revoked>(&single.status))
      return RevocationStatus::revoked(revoked->date);
    return undetermined;
  }
  return undetermined;
}

}  // namespace quill::sign
