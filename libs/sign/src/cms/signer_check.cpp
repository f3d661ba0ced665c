#include "sign/signer_check.hpp"

#include <algorithm>

#include "sign/signature_value.hpp"
#include "sign/wordings.hpp"

namespace quill::sign {

namespace {

void add_once(std::vector<std::string_view>& notes, std::string_view sentence) {
  if (std::find(notes.begin(), notes.end(), sentence) == notes.end()) notes.push_back(sentence);
}

void add_weak_hash_note(std::vector<std::string_view>& notes, DigestAlgorithm digest) {
  if (digest == DigestAlgorithm::Sha1) add_once(notes, pdf::WEAK_SHA1);
  if (digest == DigestAlgorithm::Ripemd160) add_once(notes, pdf::WEAK_RIPEMD160);
}

}  // namespace

Result<bool> verify_signer_signature(const SignerInfo& signer, const Certificate& certificate, ByteView content_digest,
                                     std::vector<std::string_view>& notes) {
  const auto& scheme = signer.signature_algorithm.scheme;
  if (std::holds_alternative<Ed25519Scheme>(scheme)) {
    if (!signer.signed_attributes_der) return unsupported("Ed25519 signature without signed attributes");
    return verify_ed25519_signature(certificate.public_key, scheme, *signer.signed_attributes_der, signer.signature);
  }
  std::vector<DigestAlgorithm> candidates = {signer.signature_algorithm.digest.value_or(signer.digest_algorithm)};
  if (candidates.front() != signer.digest_algorithm) candidates.push_back(signer.digest_algorithm);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const DigestAlgorithm candidate = candidates[i];
    std::vector<std::uint8_t> message;
    if (signer.signed_attributes_der) message = digest_bytes(candidate, *signer.signed_attributes_der);
    const ByteView digest = signer.signed_attributes_der ? ByteView(message) : content_digest;
    Notes attempt;
    auto valid = check_signature_value(certificate.public_key, scheme, candidate, digest, signer.signature, attempt);
    if (!valid) return std::unexpected(valid.error());
    if (!*valid) continue;
    notes.insert(notes.end(), attempt.begin(), attempt.end());
    add_weak_hash_note(notes, signer.digest_algorithm);
    add_weak_hash_note(notes, candidate);
    if (i > 0) notes.push_back(pdf::DIGEST_MISMATCH);
    return true;
  }
  return false;
}

bool verify_with_algorithm(ByteView signed_bytes, ByteView algorithm_der, ByteView signature,
                           const Certificate& certificate) {
  auto element = der_read_single(algorithm_der, false);
  if (!element) return false;
  auto algorithm = parse_signature_algorithm(*element);
  if (!algorithm || !algorithm->digest) return false;
  const auto digest = digest_bytes(*algorithm->digest, signed_bytes);
  Notes discarded;
  auto valid =
      check_signature_value(certificate.public_key, algorithm->scheme, *algorithm->digest, digest, signature, discarded);
  return valid && *valid;
}

}  // namespace quill::sign
