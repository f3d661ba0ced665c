// An RFC 3161 document timestamp: a time-stamp token over the byte ranges in
// place of a personal signature.

#include <algorithm>

#include "sign/certificate_trust.hpp"
#include "sign/modification_analysis.hpp"
#include "sign/name.hpp"
#include "sign/signature_values.hpp"
#include "sign/timestamp.hpp"
#include "sign/wordings.hpp"
#include "verification/verification_steps.hpp"

namespace quill::sign::detail {

void verify_document_timestamp(const Context& context, const cos::Dictionary& signature,
                               SignatureVerification& record) {
  record.signing_time_text = text_of_key(context.document, signature, "M");
  auto range = accept_byte_range(context, signature, record, true);
  if (!range) return;
  note_signed_revision(context, *range, record);
  auto token = parse_timestamp_token(range->contents);
  if (!token) {
    record.reject(SignMessage::with_arguments(pdf::DOC_TS_CANNOT_READ, SignMessage::Text{token.error().message()}));
    return;
  }
  const auto algorithm = token->imprint_digest_algorithm;
  record.set_digest_algorithm(algorithm);
  record.timestamp_time = token->generation_time;
  record.algorithm = "RFC 3161 timestamp (" + std::string(algorithm.name()) + ")";
  const ByteSlice ranges[2] = {context.file.first(range->b), context.file.subspan(range->c, range->d)};
  const auto digest = digest_byte_ranges(algorithm, ranges);
  if (digest.size() != token->imprint_digest.size() ||
      !std::equal(digest.begin(), digest.end(), token->imprint_digest.begin())) {
    record.reject(SignMessage::plain(pdf::DOC_TS_ALTERED));
    return;
  }
  const auto time = token->generation_time;
  if (auto authority = timestamp_token_signer(range->contents)) {
    record.signer_name = name_display(authority->subject);
    record.certificate = *authority;
    if (!authority->valid_at(time)) {
      record.validity = Validity::Unknown;
      record.note(SignMessage::plain(pdf::DOC_TS_AUTHORITY_NOT_VALID));
    }
    if (!authority->is_time_stamping()) {
      record.validity = Validity::Unknown;
      record.note(SignMessage::plain(pdf::DOC_TS_NOT_FOR_TIMESTAMPING));
    }
  }
  bool certified = false;
  std::uint8_t level = 0;
  if (only_white_space_after(context.file, record.signed_length)) {
    record.modifications = {Modifications::Unchanged{}};
  } else {
    const auto revision = context.cache.signed_revision(context.document, context.view, record.signed_length);
    record.modifications = analyse_modifications(context.document, revision.get(), certified, level);
  }
  if (std::holds_alternative<Modifications::Unchanged>(record.modifications.value)) {
    record.note(SignMessage::plain(pdf::DOC_TS_NOT_MODIFIED));
  } else if (const auto* permitted = std::get_if<Modifications::Permitted>(&record.modifications.value)) {
    record.note(SignMessage::with_arguments(pdf::DOC_TS_MODIFIED_PERMITTED, SignMessage::Wordings{permitted->kinds}));
  } else {
    const auto& refused = std::get<Modifications::NotPermitted>(record.modifications.value);
    record.validity = Validity::Invalid;
    record.note(SignMessage::with_arguments(pdf::DOC_TS_MODIFIED_NOT_PERMITTED, SignMessage::Wordings{refused.kinds}));
  }
  if (record.validity == Validity::Invalid) return;
  auto at_hand = timestamp_token_certificates(range->contents);
  at_hand.insert(at_hand.end(), context.trusted.begin(), context.trusted.end());
  const auto authority = timestamp_token_signer(range->contents);
  const bool issued = authority && issued_for_time_stamping(*authority, time);
  const bool trusted = authority && chains_to_trust(*authority, time, at_hand, context.trusted);
  if (issued && trusted) {
    record.validity = Validity::Valid;
    record.note(SignMessage::plain(pdf::DOC_TS_TRUSTED));
  } else if (trusted) {
    record.validity = Validity::Unknown;
  } else {
    record.validity = Validity::Unknown;
    record.note(SignMessage::plain(pdf::DOC_TS_UNTRUSTED));
  }
}

}  // namespace quill::sign::detail
