#include "sign/signature_verification.hpp"

#include "sign/wordings.hpp"

namespace quill::sign {

std::optional<DigestAlgorithm> SignatureVerification::digest_algorithm() const {
  if (digest_code_ >= DigestAlgorithm::count) return std::nullopt;
  return DigestAlgorithm(static_cast<DigestAlgorithm::Id>(digest_code_));
}

void SignatureVerification::set_digest_algorithm(std::optional<DigestAlgorithm> algorithm) {
  digest_code_ = algorithm ? static_cast<std::uint8_t>(algorithm->id()) : 255;
}

void SignatureVerification::reject(SignMessage message) {
  validity = Validity::Invalid;
  messages.push_back(std::move(message));
}

void SignatureVerification::cannot_check(std::string detail) {
  validity = Validity::Unknown;
  messages.push_back(SignMessage::with_arguments(pdf::CANNOT_CHECK_YET, SignMessage::Text{std::move(detail)}));
}

void SignatureVerification::note(SignMessage message) { messages.push_back(std::move(message)); }

}  // namespace quill::sign
