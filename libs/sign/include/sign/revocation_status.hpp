#pragma once
// The answer of a revocation list or an OCSP response about one certificate
// at one moment.

#include <variant>

#include "sign/utc_date_time.hpp"

namespace quill::sign {

struct RevocationStatus {
  struct Good {
    bool operator==(const Good&) const = default;
  };
  struct Revoked {
    UtcDateTime date;  // as the source states it, not compared with the moment
    bool operator==(const Revoked&) const = default;
  };
  struct Undetermined {
    bool operator==(const Undetermined&) const = default;
  };
  std::variant<Good, Revoked, Undetermined> value;

  static RevocationStatus good() { return {Good{}}; }
  static RevocationStatus revoked(UtcDateTime date) { return {Revoked{date}}; }
  static RevocationStatus undetermined() { return {Undetermined{}}; }
  bool operator==(const RevocationStatus&) const = default;
};

}  // namespace quill::sign
