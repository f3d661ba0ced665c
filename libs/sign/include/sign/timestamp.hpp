#pragma once
// RFC 3161 time stamps: requests encoded for a caller's transport, server
// responses and embedded tokens read and checked. Nothing is sent from
// here. Pure; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sign/certificate.hpp"
#include "sign/der.hpp"
#include "sign/digest.hpp"
#include "sign/utc_date_time.hpp"

namespace quill::sign {

struct TimeStampRequest {
  std::optional<std::uint64_t> nonce;
  std::vector<std::uint8_t> message_imprint;
  std::optional<std::string> policy;  // dotted
  bool certificate_request = true;
  DigestAlgorithm digest_algorithm = DigestAlgorithm::Sha256;
};

// A token whose signature checked out with the certificate it names; the
// authority's chain, validity and purpose are the caller's to judge.
struct TimeStampToken {
  std::vector<std::uint8_t> token;  // the whole ContentInfo, to embed as is
  std::vector<std::uint8_t> imprint_digest;
  std::string policy;  // dotted
  std::vector<std::uint8_t> serial;  // one leading zero octet dropped
  UtcDateTime generation_time;
  DigestAlgorithm imprint_digest_algorithm = DigestAlgorithm::Sha256;
};

// No nonce and no policy; the authority's certificate is asked for.
Result<TimeStampRequest> build_timestamp_request(DigestAlgorithm algorithm, ByteView imprint);
Result<std::vector<std::uint8_t>> encode_timestamp_request(const TimeStampRequest& request);
// A TimeStampResp of at most 4 MiB answering `request`.
Result<TimeStampToken> parse_timestamp_response(ByteView response, const TimeStampRequest& request);
// A token (CMS ContentInfo) of at most 2 MiB.
Result<TimeStampToken> parse_timestamp_token(ByteView token);
// The certificates a token carries, in token order; none when unreadable.
std::vector<Certificate> timestamp_token_certificates(ByteView token);
// A copy of the certificate the token's signer identifier names.
std::optional<Certificate> timestamp_token_signer(ByteView token);

}  // namespace quill::sign
