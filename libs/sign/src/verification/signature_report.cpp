// The last step of a signature whose value matched: signing time, chain and
// trust, embedded revocation data, changes since signing, the signer
// certificate's validity and restrictions, and the verdict.

#include <string>

#include "sign/certificate_chain.hpp"
#include "sign/certificate_trust.hpp"
#include "sign/crl.hpp"
#include "sign/modification_analysis.hpp"
#include "sign/ocsp_response.hpp"
#include "sign/signature_fields.hpp"
#include "sign/signature_values.hpp"
#include "sign/signer_certificate_checks.hpp"
#include "sign/verify_signatures.hpp"
#include "sign/wordings.hpp"
#include "verification/verification_steps.hpp"

namespace quill::sign::detail {
namespace {

SignMessage with_text(std::string_view sentence, std::string text) {
  return SignMessage::with_arguments(sentence, SignMessage::Text{std::move(text)});
}

std::string joined(const std::vector<std::string_view>& words) {
  std::string text;
  for (const auto word : words) {
    if (!text.empty()) text += ", ";
    text += word;
  }
  return text;
}

SignMessage kinds_message(std::string_view sentence, const std::vector<std::string_view>& kinds) {
  return SignMessage::with_arguments(sentence, SignMessage::Wordings{kinds});
}

std::optional<cos::Dictionary> security_store(const cos::Document& document) {
  const auto root = document.trailer.get_reference("Root");
  if (!root) return std::nullopt;
  const auto catalog = document.get_dictionary(cos::Object(*root));
  if (!catalog || !catalog->get("DSS")) return std::nullopt;
  return document.get_dictionary(*catalog->get("DSS"));
}

struct RevocationFinding {
  bool revoked = false;
  bool good = false;
  std::string text;
};

RevocationFinding embedded_revocation(const cos::Document& document, const cos::Dictionary& dss,
                                      const Certificate& certificate, const Certificate& issuer,
                                      const DerTime& time) {
  RevocationFinding finding;
  std::vector<std::string_view> sources;
  auto judge = [&](const RevocationStatus& status) {
    if (std::holds_alternative<RevocationStatus::Good>(status.value)) finding.good = true;
    if (const auto* revoked = std::get_if<RevocationStatus::Revoked>(&status.value)) {
      finding.revoked = true;
      finding.text = joined(sources) + ", " + revoked->date.display();
    }
    return finding.revoked;
  };
  for (const auto& bytes : dss_stream_data(dss, document, "CRLs")) {
    auto crl = parse_crl(bytes);
    if (!crl) continue;
    sources.push_back("CRL");
    if (judge(check_crl_status(*crl, certificate, issuer, time))) return finding;
  }
  for (const auto& bytes : dss_stream_data(dss, document, "OCSPs")) {
    auto response = parse_ocsp_response(bytes);
    if (!response) continue;
    sources.push_back("OCSP");
    if (judge(check_ocsp_status(*response, certificate, issuer, time))) return finding;
  }
  return finding;
}

}  // namespace

Modifications changes_since(const Context& context, std::uint64_t signed_length, bool& certified,
                            std::uint8_t& level) {
  if (only_white_space_after(context.file, signed_length)) return {Modifications::Unchanged{}};
  const auto revision = context.cache.signed_revision(context.document, context.view, signed_length);
  if (revision) {
    for (const auto& field : signature_fields(*revision)) {
      auto value = field_value_dictionary(field.dictionary, *revision);
      if (!value) continue;
      const auto range = number_array(*revision, *value, "ByteRange");
      if (range && range->size() == 4 && (*range)[2] + (*range)[3] == static_cast<double>(signed_length)) {
        const auto found = docmdp_level(*revision, *value);
        certified = found.has_value();
        if (found) level = *found;
        break;
      }
    }
  }
  return analyse_modifications(context.document, revision.get(), certified, level);
}

void signature_status_texts(const Context& context, SignatureVerification& record, const Certificate& signer,
                            std::span<const Certificate> carried, std::optional<DerTime> claimed_signing_time,
                            std::optional<DerTime> untrusted_timestamp_time) {
  if (claimed_signing_time) {
    record.signing_time = claimed_signing_time;
  } else if (record.signing_time_text) {
    record.signing_time = parse_pdf_date(*record.signing_time_text);
  }
  std::vector<Certificate> candidates(carried.begin(), carried.end());
  candidates.insert(candidates.end(), context.trusted.begin(), context.trusted.end());
  const std::optional<DerTime> chain_time = record.timestamp_time ? record.timestamp_time : record.signing_time;
  const Certificate start = signer;
  const auto chain = build_certificate_chain(start, candidates, chain_time);
  const bool trusted = reaches_trust(chain.certificates, context.trusted);
  record.chain.clear();
  for (const auto* member : chain.certificates) record.chain.push_back(*member);
  record.certificate = signer;
  if (chain.note && !trusted) record.note(*chain.note);

  bool revoked = false;
  bool problem = false;
  if (!record.chain.empty() && chain_time) {
    if (auto dss = security_store(context.document)) {
      const Certificate& subject = record.chain.front();
      const Certificate& issuer = record.chain.size() > 1 ? record.chain[1] : record.chain.front();
      const auto finding = embedded_revocation(context.document, *dss, subject, issuer, *chain_time);
      if (finding.revoked) {
        record.validity = Validity::Invalid;
        revoked = true;
        record.note(with_text(pdf::REVOKED, finding.text));
      } else if (finding.good) {
        record.note(SignMessage::plain(pdf::NOT_REVOKED));
      }
    }
  }

  bool certified = record.is_certification;
  std::uint8_t level = record.docmdp_permission;
  record.modifications = changes_since(context, record.signed_length, certified, level);
  record.is_certification = certified;
  record.docmdp_permission = certified ? level : record.docmdp_permission;
  if (std::holds_alternative<Modifications::Unchanged>(record.modifications.value)) {
    record.note(SignMessage::plain(pdf::NOT_MODIFIED));
  } else if (const auto* permitted = std::get_if<Modifications::Permitted>(&record.modifications.value)) {
    record.note(kinds_message(pdf::MODIFIED_PERMITTED, permitted->kinds));
  } else {
    const auto& refused = std::get<Modifications::NotPermitted>(record.modifications.value);
    record.note(kinds_message(pdf::MODIFIED_NOT_PERMITTED, refused.kinds));
    record.validity = Validity::Invalid;
    problem = true;
  }

  const std::optional<DerTime> validity_time = record.timestamp_time ? record.timestamp_time : record.signing_time;
  if (validity_time && !signer.valid_at(*validity_time)) {
    record.note(SignMessage::plain(pdf::SIGNER_CERT_NOT_VALID_AT_SIGNING));
    if (!revoked && !problem) record.validity = Validity::Unknown;
    problem = true;
  }
  if (auto restriction = check_signer_certificate(signer)) {
    record.note(*restriction);
    if (!revoked && !problem) record.validity = Validity::Unknown;
    problem = true;
  }
  if (trusted) {
    record.note(SignMessage::plain(pdf::IDENTITY_VALID));
    if (!revoked && !problem) record.validity = Validity::Valid;
  } else {
    record.note(SignMessage::plain(pdf::IDENTITY_UNKNOWN));
    if (!revoked && !problem) record.validity = Validity::Unknown;
  }
  record.note(SignMessage::plain(record.has_timestamp ? pdf::EMBEDDED_TIMESTAMP : pdf::SIGNER_CLOCK));
  if (record.timestamp_time) {
    record.note(with_text(pdf::TIMESTAMP_TRUSTED, record.timestamp_time->display()));
  } else if (untrusted_timestamp_time) {
    record.note(with_text(pdf::TIMESTAMP_UNTRUSTED, untrusted_timestamp_time->display()));
  }
}

}  // namespace quill::sign::detail
