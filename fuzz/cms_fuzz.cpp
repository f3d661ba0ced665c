// Reads arbitrary bytes as CMS signed data, as a certificate bundle and as a
// certificate, and checks a signer that reads against its own certificates.
// Any outcome but a crash, a hang, a sanitizer report or a broken invariant
// is fine.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "sign/certificate.hpp"
#include "sign/cms.hpp"
#include "sign/signer_check.hpp"

using namespace quill;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const sign::ByteView bytes(data, size);
  if (auto sd = sign::read_signed_data(bytes)) {
    check(sd->notes.size() <= 2);
    std::vector<std::string_view> notes;
    for (const auto& cert : sd->certificates) {
      (void)sign::verify_signer_signature(sd->signer, cert, {}, notes);
      (void)cert.is_signed_by(cert);
    }
  }
  if (auto certs = sign::read_certificate_bundle(bytes)) check(!certs->empty());
  if (auto cert = sign::parse_certificate(bytes)) {
    check(cert->der.size() == size);
    (void)sign::key_algorithm_label(cert->public_key);
    (void)sign::public_key_bits(cert->public_key);
    (void)sign::encode_subject_public_key_info(cert->public_key);
  }
  return 0;
}
