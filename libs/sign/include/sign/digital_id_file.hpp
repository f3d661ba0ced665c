#pragma once
// Digital-ID files: a PKCS #12 file (DER or BER, bare Base64 or inside any
// PEM armour) and its password turned into a key, its certificate, the
// file's other certificates and a display name. No state between calls;
// any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sign/certificate.hpp"
#include "sign/der.hpp"
#include "sign/error.hpp"
#include "sign/private_key.hpp"

namespace quill::sign {

// Owned by the caller; the key's secret is cleansed when it is released.
struct DigitalId {
  PrivateKey private_key;
  Certificate certificate;
  std::vector<Certificate> chain;  // every other certificate of the file, in file order
  std::optional<std::string> friendly_name;
};

Result<DigitalId> read_digital_id_file(ByteView bytes, std::string_view password);

// SafeBag { certBag, [0] CertBag { x509Certificate, [0] OCTET STRING }, attributes }.
std::vector<std::uint8_t> encode_cert_bag(ByteView certificate_der, std::optional<ByteView> attributes);

}  // namespace quill::sign
