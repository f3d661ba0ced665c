#include "sign/certificate_chain.hpp"

#include <algorithm>

#include "sign/name.hpp"
#include "sign/wordings.hpp"

namespace quill::sign {

namespace {

bool self_issued(const Certificate& c) { return c.issuer.der == c.subject.der; }

bool self_signed(const Certificate& c) { return self_issued(c) && c.is_signed_by(c); }

// Every field of a certificate follows from its encoding.
bool same_certificate(const Certificate& a, const Certificate& b) { return a.der == b.der; }

// The template that rejects `candidate` as issuer of `below`, or none.
std::optional<std::string_view> rejection(const Certificate& candidate, std::size_t chain_length,
                                          const std::optional<UtcDateTime>& time) {
  const bool may_vouch = candidate.version <= 1 && !candidate.has_basic_constraints
                             ? candidate.is_ca || self_signed(candidate)
                             : candidate.is_ca;
  if (!may_vouch) return pdf::CHAIN_NOT_CA;
  if (candidate.key_usage && !(*candidate.key_usage >> key_usage_bit::key_cert_sign & 1u)) return pdf::CHAIN_NOT_CA;
  if (!candidate.unrecognised_critical_extensions.empty() && !self_signed(candidate)) return pdf::CHAIN_CRITICAL;
  // CA certificates below the candidate: the starting certificate is not one.
  if (candidate.path_length && chain_length - 1 > std::uint64_t{*candidate.path_length}) return pdf::CHAIN_PATH_LENGTH;
  if (time && !candidate.is_valid_at(*time)) return pdf::CHAIN_NOT_VALID;
  return std::nullopt;
}

}  // namespace

CertificateChain build_certificate_chain(const Certificate& start, std::span<const Certificate> candidates,
                                         std::optional<UtcDateTime> checking_time) {
  CertificateChain chain;
  chain.certificates.push_back(&start);
  while (chain.certificates.size() < max_chain_length) {
    const Certificate& top = *chain.certificates.back();
    if (self_issued(top)) break;
    const Certificate* accepted = nullptr;
    for (const Certificate& candidate : candidates) {
      if (candidate.subject.der != top.issuer.der) continue;
      const bool in_chain = std::any_of(chain.certificates.begin(), chain.certificates.end(),
                                        [&](const Certificate* c) { return same_certificate(*c, candidate); });
      if (in_chain) continue;
      if (!top.is_signed_by(candidate)) continue;
      if (auto reason = rejection(candidate, chain.certificates.size(), checking_time)) {
        chain.note = SignMessage::with_arguments(
            *reason, SignMessage::TwoTexts{name_display(candidate.subject), name_display(top.subject)});
        continue;
      }
      accepted = &candidate;
      break;
    }
    if (!accepted) break;
    chain.note.reset();
    chain.certificates.push_back(accepted);
  }
  return chain;
}

}  // namespace quill::sign
