#pragma once
// The issuer chain of a certificate, built from the certificates given (no
// store, no network, no revocation). It decides nothing about trust; callers
// match its members against their trusted certificates. Pure; any thread.

#include <optional>
#include <span>
#include <vector>

#include "sign/certificate.hpp"
#include "sign/sign_message.hpp"
#include "sign/utc_date_time.hpp"

namespace quill::sign {

inline constexpr std::size_t max_chain_length = 10;

struct CertificateChain {
  // The starting certificate first, then its issuer, and so on. The pointers
  // refer to the starting certificate and to the caller's candidates, which
  // must outlive the chain.
  std::vector<const Certificate*> certificates;
  // Why the last candidate tried in the final pass was not used.
  std::optional<SignMessage> note;
};

// Candidates are tried in list order; without a checking time, validity
// periods are not examined. Never fails.
CertificateChain build_certificate_chain(const Certificate& start, std::span<const Certificate> candidates,
                                         std::optional<UtcDateTime> checking_time = std::nullopt);
// The chain refers to the starting certificate, so it cannot be a temporary.
CertificateChain build_certificate_chain(Certificate&&, std::span<const Certificate>,
                                         std::optional<UtcDateTime> = std::nullopt) = delete;

}  // namespace quill::sign
