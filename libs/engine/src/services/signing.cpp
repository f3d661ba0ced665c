#include "engine/render_setup.hpp"
#include "engine/session.hpp"
#include "support/failure_guard.hpp"

namespace quill::engine {

std::expected<cos::BufferPtr, Error> Session::sign_document(std::uint64_t id, const sign::SigningIdentity& signer,
                                                            sign::SignRequest request) {
  OpenDocument* record = find(id);
  if (!record) return std::unexpected(Error::NoSuchDocument{});
  if (!record->document) return std::unexpected(Error::NotEditable{record->not_editable_reason.value_or("")});
  if (request.date.empty()) request.date = signing_date();
  auto signed_bytes = guarded([&] { return sign::sign_document(*record->document, signer, request); });
  if (!signed_bytes) return std::unexpected(Error::Sign{signed_bytes.error()});
  if (!*signed_bytes) return std::unexpected(Error::Sign{signed_bytes->error().message()});
  return std::make_shared<const cos::Buffer>(std::move(**signed_bytes));
}

void Session::set_trusted_certificates(TrustedCertificates certificates) {
  trusted_certificates = std::make_shared<const TrustedCertificates>(std::move(certificates));
  for (OpenDocument& record : documents) {
    record.trusted_certificates = trusted_certificates;
    if (!record.document) continue;
    auto checked = record.signatures && !record.signatures->empty() ? record.check_signatures(record.file_bytes)
                                                                    : std::make_shared<const SignatureList>();
    auto drawn = guarded(
        [&] { return render_bytes_with_appearances(&*record.document, record.file_bytes, *record.appearance_cache); });
    record.render_bytes = drawn ? *drawn : record.file_bytes;
    record.signatures = std::move(checked);
    record.rebuild_render_service();
  }
}

}  // namespace quill::engine
