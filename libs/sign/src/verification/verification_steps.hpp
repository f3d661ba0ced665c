#pragma once
// The steps of verification shared by signatures and document timestamps.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <cos/document.hpp>

#include "sign/certificate.hpp"
#include "sign/signature_verification.hpp"
#include "sign/verification_cache.hpp"

namespace quill::sign::detail {

struct Context {
  const cos::Document& document;
  std::span<const std::uint8_t> file;
  FileView& view;  // the same bytes, with their prefixes' fingerprints
  std::span<const Certificate> trusted;
  VerificationCache& cache;
};

struct AcceptedRange {
  std::uint64_t b = 0, c = 0, d = 0;
  std::vector<std::uint8_t> contents;
};

// The byte-range and contents rules; a refusal rejects the record.
std::optional<AcceptedRange> accept_byte_range(const Context& context, const cos::Dictionary& signature,
                                               SignatureVerification& record, bool timestamp);

// Sets signed_length and revision from the accepted range.
void note_signed_revision(const Context& context, const AcceptedRange& range, SignatureVerification& record);

// Whether only white space follows `length` in the file.
bool only_white_space_after(std::span<const std::uint8_t> file, std::uint64_t length);

void verify_cms(const Context& context, const AcceptedRange& range, SignatureVerification& record);
void verify_legacy_rsa_sha1(const Context& context, const cos::Dictionary& signature, const AcceptedRange& range,
                            SignatureVerification& record);
void verify_document_timestamp(const Context& context, const cos::Dictionary& signature,
                               SignatureVerification& record);

// Steps 1 to 6 of the pass over document timestamps no field references:
// their ids, by ascending number, through the cache's scan slot.
std::vector<cos::ObjectId> document_timestamp_ids(const cos::Document& document, VerificationCache& cache);

// The report step after a signature value matched.
void signature_status_texts(const Context& context, SignatureVerification& record, const Certificate& signer,
                            std::span<const Certificate> carried, std::optional<DerTime> claimed_signing_time,
                            std::optional<DerTime> untrusted_timestamp_time);

}  // namespace quill::sign::detail

namespace quill::sign::detail {
// Unchanged when only white space follows; otherwise the analysis against
// the signed revision, whose own DocMDP level replaces the one given.
Modifications changes_since(const Context& context, std::uint64_t signed_length, bool& certified,
                            std::uint8_t& level);
}  // namespace quill::sign::detail
