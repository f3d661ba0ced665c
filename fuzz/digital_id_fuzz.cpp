// Reads arbitrary bytes as a digital-ID file (PKCS #12 in DER, BER, Base64
// or PEM armour), as certificate files, as a PKCS #8 private key and as the
// subject of a certificate. Any outcome but a crash, a hang, a sanitizer
// report or a broken invariant is fine.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "sign/certificate_files.hpp"
#include "sign/digital_id_file.hpp"
#include "sign/private_key.hpp"

using namespace quill;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const sign::ByteView bytes(data, size);
  if (auto id = sign::read_digital_id_file(bytes, "pw")) {
    check(id->certificate.public_key == id->private_key.public_key);
    check(!id->private_key.pkcs8_der.empty());
  }
  if (auto certs = sign::load_certificates(bytes)) check(!certs->empty());
  if (auto key = sign::read_private_key(bytes)) check(key->pkcs8_der.size() == size);
  (void)sign::certificate_subject_name(bytes);
  return 0;
}
