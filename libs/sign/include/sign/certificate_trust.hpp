#pragma once
// Yes-or-no tests of a candidate certificate: valid at a time, chaining to
// the user's trusted certificates (DER equality), issued for time stamping.
// Pure; any thread.

#include <span>

#include "sign/certificate.hpp"
#include "sign/utc_date_time.hpp"

namespace quill::sign {

// Whether some certificate of the chain built from `candidate` has the same
// DER encoding as some trusted certificate.
bool chains_to_trust(const Certificate& candidate, const DerTime& time, std::span<const Certificate> at_hand,
                     std::span<const Certificate> trusted);
// The same, after the candidate's own validity at `time`.
bool valid_and_chains_to_trust(const Certificate& candidate, const DerTime& time,
                               std::span<const Certificate> at_hand, std::span<const Certificate> trusted);
// Valid at `time`, extended key usage with time stamping, key usage (when
// present) allowing signatures, no unrecognised critical extension.
bool issued_for_time_stamping(const Certificate& candidate, const DerTime& time);

// Whether any certificate of `chain` equals (DER) a trusted one.
bool reaches_trust(std::span<const Certificate* const> chain, std::span<const Certificate> trusted);

}  // namespace quill::sign
