// Checking a signature's decoded contents against the signed bytes: CMS
// signed data, or the legacy PKCS#1 value with certificates in /Cert.

#include <algorithm>

#include "sign/certificate_trust.hpp"
#include "sign/cms.hpp"
#include "sign/der.hpp"
#include "sign/name.hpp"
#include "sign/signature_value.hpp"
#include "sign/signer_check.hpp"
#include "sign/timestamp.hpp"
#include "sign/wordings.hpp"
#include "verification/verification_steps.hpp"

namespace quill::sign::detail {
namespace {

constexpr std::string_view id_data = "1.2.840.113549.1.7.1";

SignMessage with_text(std::string_view sentence, std::string text) {
  return SignMessage::with_arguments(sentence, SignMessage::Text{std::move(text)});
}

bool same_bytes(ByteView a, ByteView b) { return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin()); }

// What a signature's time-stamp token says; problems are only notes.
std::optional<DerTime> read_signature_timestamp(const Context& context, const SignerInfo& signer,
                                                SignatureVerification& record) {
  const auto& token_bytes = *signer.timestamp_token;
  auto token = parse_timestamp_token(token_bytes);
  if (!token) {
    record.note(with_text(pdf::TIMESTAMP_NOT_VERIFIED, token.error().message()));
    return std::nullopt;
  }
  const auto imprint = digest_bytes(token->imprint_digest_algorithm, signer.signature);
  if (!same_bytes(imprint, token->imprint_digest)) {
    record.note(SignMessage::plain(pdf::TIMESTAMP_NOT_COVERING));
    return std::nullopt;
  }
  auto at_hand = timestamp_token_certificates(token_bytes);
  at_hand.insert(at_hand.end(), context.trusted.begin(), context.trusted.end());
  const auto authority = timestamp_token_signer(token_bytes);
  const auto time = token->generation_time;
  if (!authority) return time;
  if (valid_and_chains_to_trust(*authority, time, at_hand, context.trusted)) {
    if (authority->is_time_stamping()) {
      record.timestamp_time = time;
    } else {
      record.note(SignMessage::plain(pdf::DOC_TS_NOT_FOR_TIMESTAMPING));
    }
    return std::nullopt;
  }
  return time;
}

void add_notes(SignatureVerification& record, const std::vector<std::string_view>& notes) {
  for (const auto note : notes) record.note(SignMessage::plain(note));
}

}  // namespace

void verify_cms(const Context& context, const AcceptedRange& range, SignatureVerification& record) {
  auto read = read_signed_data(range.contents);
  if (!read) {
    if (read.error().is<SignError::Unsupported>()) {
      record.cannot_check(std::get<SignError::Unsupported>(read.error().detail).detail);
    } else {
      record.reject(with_text(pdf::CANNOT_READ, read.error().message()));
    }
    return;
  }
  const SignedData& data = *read;
  const SignerInfo& signer = data.signer;
  add_notes(record, data.notes);
  record.set_digest_algorithm(signer.digest_algorithm);
  record.has_timestamp = signer.has_timestamp_attribute || signer.timestamp_token.has_value();

  std::optional<DerTime> untrusted_time;
  if (signer.timestamp_token) untrusted_time = read_signature_timestamp(context, signer, record);

  std::vector<std::uint8_t> document_digest;
  if (!data.econtent) {
    document_digest =
        context.cache.range_digest(context.view, signer.digest_algorithm, range.b, range.c, range.c + range.d);
  } else {
    const auto sha1 =
        context.cache.range_digest(context.view, DigestAlgorithm::Sha1, range.b, range.c, range.c + range.d);
    if (!same_bytes(sha1, *data.econtent)) {
      record.reject(SignMessage::plain(pdf::ALTERED));
      return;
    }
    document_digest = digest_bytes(signer.digest_algorithm, *data.econtent);
  }
  if (signer.signed_attributes_der) {
    if (!signer.content_type) {
      record.note(SignMessage::plain(pdf::NO_CONTENT_TYPE));
    } else if (*signer.content_type != id_data) {
      record.reject(SignMessage::plain(pdf::CONTENT_TYPE_NOT_DATA));
      return;
    }
    if (!signer.message_digest) {
      record.reject(SignMessage::plain(pdf::NO_MESSAGE_DIGEST));
      return;
    }
  }
  if (data.content_type != id_data) {
    record.reject(
        with_text(pdf::CANNOT_READ, SignError::malformed("CMS: the encapsulated content is not data").message()));
    return;
  }
  if (signer.message_digest && !same_bytes(*signer.message_digest, document_digest)) {
    record.reject(SignMessage::plain(pdf::ALTERED));
    return;
  }
  const auto certificate = data.signer_certificate();
  if (!certificate) {
    record.reject(SignMessage::plain(pdf::SIGNER_CERT_MISSING));
    return;
  }
  record.certificate = *certificate;
  const DigestAlgorithm shown = signer.signature_algorithm.digest.value_or(signer.digest_algorithm);
  record.algorithm = key_algorithm_label(certificate->public_key) + " with " + std::string(shown.name());
  record.signer_name = name_display(certificate->subject);

  std::vector<std::string_view> notes;
  auto matched = verify_signer_signature(signer, *certificate, document_digest, notes);
  if (!matched) {
    if (matched.error().is<SignError::Unsupported>()) {
      record.cannot_check(std::get<SignError::Unsupported>(matched.error().detail).detail);
    } else {
      record.reject(with_text(pdf::COULD_NOT_CHECK, matched.error().message()));
    }
    return;
  }
  if (!*matched) {
    record.reject(SignMessage::plain(pdf::SIGNATURE_CORRUPT));
    return;
  }
  add_notes(record, notes);
  signature_status_texts(context, record, *certificate, data.certificates, signer.signing_time, untrusted_time);
}

void verify_legacy_rsa_sha1(const Context& context, const cos::Dictionary& signature, const AcceptedRange& range,
                            SignatureVerification& record) {
  const auto& document = context.document;
  std::vector<Certificate> certificates;
  auto add = [&](const cos::Object& object) {
    const auto resolved = document.resolve(object);
    if (!resolved || !resolved->as_string()) return;
    if (auto parsed = parse_certificate(as_bytes(resolved->as_string()->bytes))) certificates.push_back(std::move(*parsed));
  };
  if (const auto* entry = signature.get("Cert")) {
    const auto resolved = document.resolve(*entry);
    if (resolved && resolved->as_string()) {
      add(*resolved);
    } else if (resolved && resolved->as_array()) {
      for (const auto& element : *resolved->as_array()) add(element);
    }
  }
  if (certificates.empty()) {
    record.reject(SignMessage::plain(pdf::SIGNER_CERT_MISSING));
    return;
  }
  const Certificate& signer = certificates.front();
  // Only the first element counts: the placeholder's zero padding follows.
  auto header = der_read_header(range.contents, true);
  Result<DerOctets> octets = header ? der_octet_string(header->element, "signature value")
                                    : Result<DerOctets>(std::unexpected(header.error()));
  if (!octets) {
    record.reject(with_text(pdf::CANNOT_READ, octets.error().message()));
    return;
  }
  record.set_digest_algorithm(DigestAlgorithm::Sha1);
  record.algorithm = key_algorithm_label(signer.public_key) + " with SHA-1";
  record.signer_name = name_display(signer.subject);
  const auto digest =
      context.cache.range_digest(context.view, DigestAlgorithm::Sha1, range.b, range.c, range.c + range.d);
  std::vector<std::string_view> notes;
  auto matched = check_signature_value(signer.public_key, RsaPkcs1Scheme{}, DigestAlgorithm::Sha1, digest,
                                       octets->bytes(), notes);
  record.certificate = signer;
  if (!matched) {
    if (matched.error().is<SignError::Unsupported>()) {
      record.cannot_check(std::get<SignError::Unsupported>(matched.error().detail).detail);
    } else {
      record.reject(with_text(pdf::COULD_NOT_VERIFY, matched.error().message()));
    }
    return;
  }
  if (!*matched) {
    record.reject(SignMessage::plain(pdf::ALTERED));
    return;
  }
  add_notes(record, notes);
  record.note(SignMessage::plain(pdf::LEGACY_RSA_SHA1));
  record.note(SignMessage::plain(pdf::WEAK_SHA1));
  signature_status_texts(context, record, signer, certificates, std::nullopt, std::nullopt);
}

}  // namespace quill::sign::detail
