#pragma once
// OCSP responses (RFC 6960, basic responses only), read and consulted for
// one certificate at one moment. Nothing is requested. Pure; any thread.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "sign/certificate.hpp"
#include "sign/der.hpp"
#include "sign/digest.hpp"
#include "sign/revocation_status.hpp"
#include "sign/utc_date_time.hpp"

namespace quill::sign {

struct SingleResponse {
  struct Good {};
  struct Revoked {
    UtcDateTime date;
  };
  struct Unknown {};

  DigestAlgorithm hash_algorithm = DigestAlgorithm::Sha1;
  std::vector<std::uint8_t> issuer_name_hash;
  std::vector<std::uint8_t> issuer_key_hash;
  std::vector<std::uint8_t> serial;  // one leading zero octet dropped
  std::variant<Good, Revoked, Unknown> status;
  UtcDateTime this_update;
  std::optional<UtcDateTime> next_update;
};

struct ResponderByKey {
  std::vector<std::uint8_t> key_hash;  // SHA-1 of the responder key's bits
};
struct ResponderByName {
  std::vector<std::uint8_t> name;  // the whole Name element
};

// Owns copies of every byte it keeps.
struct OcspResponse {
  std::variant<ResponderByKey, ResponderByName> responder;
  std::optional<Certificate> responder_certificate;  // the first that reads
  std::vector<std::uint8_t> tbs_der;
  std::vector<std::uint8_t> signature_algorithm_der;
  std::vector<std::uint8_t> signature;
  std::vector<SingleResponse> responses;
};

// Strict DER, 1 byte to 2 MiB.
Result<OcspResponse> parse_ocsp_response(ByteView der);

// The response is trusted when the issuer signed it, or a responder the
// issuer certified for OCSP signing that is valid at `moment`. The first
// single response about the certificate decides.
RevocationStatus check_ocsp_status(const OcspResponse& response, const Certificate& certificate,
                                   const Certificate& issuer, const UtcDateTime& moment);

}  // namespace quill::sign
