#include "sign/certificate_trust.hpp"

#include "sign/certificate_chain.hpp"

namespace quill::sign {

bool reaches_trust(std::span<const Certificate* const> chain, std::span<const Certificate> trusted) {
  if (chain.empty() || trusted.empty()) return false;
  for (const auto* member : chain)
    for (const auto& anchor : trusted)
      if (member->der == anchor.der) return true;
  return false;
}

bool chains_to_trust(const Certificate& candidate, const DerTime& time, std::span<const Certificate> at_hand,
                     std::span<const Certificate> trusted) {
  const auto chain = build_certificate_chain(candidate, at_hand, time);
  return reaches_trust(chain.certificates, trusted);
}

bool valid_and_chains_to_trust(const Certificate& candidate, const DerTime& time,
                               std::span<const Certificate> at_hand, std::span<const Certificate> trusted) {
  return candidate.valid_at(time) && chains_to_trust(candidate, time, at_hand, trusted);
}

bool issued_for_time_stamping(const Certificate& candidate, const DerTime& time) {
  return candidate.valid_at(time) && candidate.is_time_stamping();
}

}  // namespace quill::sign
