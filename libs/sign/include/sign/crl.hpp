#pragma once
// X.509 certificate revocation lists (RFC 5280), read and consulted for one
// certificate at one moment. Nothing is fetched. Pure; any thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "sign/certificate.hpp"
#include "sign/der.hpp"
#include "sign/revocation_status.hpp"
#include "sign/utc_date_time.hpp"

namespace quill::sign {

struct RevokedEntry {
  std::vector<std::uint8_t> serial;  // one leading zero octet dropped
  UtcDateTime date;
};

// Owns copies of every byte it keeps.
struct Crl {
  std::vector<std::uint8_t> tbs_der;
  std::vector<std::uint8_t> signature_algorithm_der;
  std::vector<std::uint8_t> signature;
  std::vector<std::uint8_t> issuer;  // the whole issuer Name, compared byte for byte
  std::vector<RevokedEntry> revoked;
  UtcDateTime this_update;
  std::optional<UtcDateTime> next_update;
};

// Strict DER, 1 byte to 2 MiB.
Result<Crl> parse_crl(ByteView der);

// Undetermined whenever the list cannot be trusted for this certificate at
// this moment (other issuer, bad signature, outside its window).
RevocationStatus check_crl_status(const Crl& crl, const Certificate& certificate, const Certificate& issuer,
                                  const UtcDateTime& moment);

}  // namespace quill::sign
