#include <algorithm>
#include <sign/signature_fields.hpp>
#include <sign/verify_signatures.hpp>

#include "engine/open_document.hpp"
#include "open/open_steps.hpp"
#include "support/failure_guard.hpp"

namespace quill::engine {

std::shared_ptr<const SignatureList> checked_signatures(const cos::Document& document, const cos::BufferPtr& bytes,
                                                        const TrustedCertificates* trusted,
                                                        sign::VerificationCache& cache) {
  const std::span<const std::uint8_t> file =
      bytes ? std::span<const std::uint8_t>(*bytes) : std::span<const std::uint8_t>();
  const std::span<const sign::Certificate> certificates =
      trusted ? std::span<const sign::Certificate>(*trusted) : std::span<const sign::Certificate>();
  auto checked = guarded([&] { return sign::verify_signatures(document, file, certificates, cache); });
  if (checked) return std::make_shared<const SignatureList>(std::move(*checked));

  // The check broke down; which fields hold a signature is still known, so
  // a signed file stays protected from being rewritten.
  SignatureList fallback;
  for (const sign::SignatureField& field : sign::signature_fields(document)) {
    sign::SignatureVerification& entry = fallback.emplace_back();
    entry.field_name = field.name;
    entry.is_signed = field.is_signed;
    if (field.is_signed) entry.cannot_check(checked.error());
  }
  return std::make_shared<const SignatureList>(std::move(fallback));
}

bool OpenDocument::is_signed() const {
  return signatures &&
         std::ranges::any_of(*signatures, [](const sign::SignatureVerification& entry) { return entry.is_signed; });
}

std::shared_ptr<const SignatureList> OpenDocument::check_signatures(const cos::BufferPtr& bytes) const {
  if (!document) return std::make_shared<const SignatureList>();
  return checked_signatures(*document, bytes, trusted_certificates.get(), *verification_cache);
}

}  // namespace quill::engine
