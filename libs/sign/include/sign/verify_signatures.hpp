#pragma once
// Verification of a document's signatures and document timestamps. Never
// fails as a whole: every problem becomes a record's verdict and sentences.
//
// Reads the document, the file bytes and the trusted certificates without
// changing them; may run on any thread, also several at once sharing one
// cache (they coordinate only through its locks).

#include <optional>
#include <span>
#include <vector>

#include <cos/document.hpp>

#include "sign/certificate.hpp"
#include "sign/signature_verification.hpp"
#include "sign/verification_cache.hpp"

namespace quill::sign {

// One record per signature field, signed or not, in field-list order, then
// one per document timestamp that no field references, by object number.
// `file` holds the bytes the document was loaded from.
std::vector<SignatureVerification> verify_signatures(const cos::Document& document,
                                                     std::span<const std::uint8_t> file,
                                                     std::span<const Certificate> trusted, VerificationCache& cache);

// The same with a cache of its own, for a one-off verification.
std::vector<SignatureVerification> verify_signatures_uncached(const cos::Document& document,
                                                              std::span<const std::uint8_t> file,
                                                              std::span<const Certificate> trusted);

// An RFC 3161 document timestamp: /SubFilter the name ETSI.RFC3161 and
// /Type the name Sig or DocTimeStamp.
bool is_document_timestamp(const cos::Dictionary& dictionary);

// The document timestamps (dictionaries with a /ByteRange) among the given
// numbers, ascending; none when an earlier scan of the document cannot be
// trusted for them: in the file as saved, one of them is a stream or any
// other non-dictionary, or could not be read; or now it is no dictionary.
std::optional<std::vector<cos::ObjectId>> find_document_timestamps(const cos::Document& document,
                                                                   const std::vector<std::uint32_t>& numbers);

// The decoded data of every stream in the /DSS array under `key`.
std::vector<std::vector<std::uint8_t>> dss_stream_data(const cos::Dictionary& dss, const cos::Document& document,
                                                       std::string_view key);

}  // namespace quill::sign
