#include "sign/new_digital_id.hpp"

#include "sign/der_writer.hpp"
#include "sign/pkcs12_encryption.hpp"
#include "sign/pkcs12_key_derivation.hpp"

namespace quill::sign {

namespace {

template <class T>
std::unexpected<SignError> fail(const Result<T>& r) {
  return std::unexpected(r.error());
}

constexpr std::string_view RSA_ROWS[] = {
    "1.2.840.113549.1.1.5",    "1.2.840.113549.1.1.14",   "1.2.840.113549.1.1.11",   "1.2.840.113549.1.1.12",
    "1.2.840.113549.1.1.13",   "1.2.840.113549.1.1.15",   "1.2.840.113549.1.1.16",   "2.16.840.1.101.3.4.3.13",
    "2.16.840.1.101.3.4.3.14", "2.16.840.1.101.3.4.3.15", "2.16.840.1.101.3.4.3.16", "1.3.36.3.3.1.2",
};
constexpr std::string_view ECDSA_ROWS[] = {
    "1.2.840.10045.4.1",       "1.2.840.10045.4.3.1",     "1.2.840.10045.4.3.2",     "1.2.840.10045.4.3.3",
    "1.2.840.10045.4.3.4",     "1.2.840.10045.4.3.2",     "1.2.840.10045.4.3.2",     "2.16.840.1.101.3.4.3.9",
    "2.16.840.1.101.3.4.3.10", "2.16.840.1.101.3.4.3.11", "2.16.840.1.101.3.4.3.12", "0.4.0.127.0.7.1.1.4.1.6",
};
static_assert(std::size(RSA_ROWS) == DigestAlgorithm::count && std::size(ECDSA_ROWS) == DigestAlgorithm::count);

bool leap_year(std::uint32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

DerBytes bag_attributes(ByteView certificate_der, const std::optional<std::string>& friendly_name) {
  auto local_key_id = der_attribute("1.2.840.113549.1.9.21", der_tlv(0x04, digest_bytes(DigestAlgorithm::Sha1, certificate_der)));
  if (!friendly_name) return der_set_of({local_key_id});
  auto units = bmp_password(*friendly_name);
  units.resize(units.size() - 2);  // a BMPString has no terminator
  auto name = der_attribute("1.2.840.113549.1.9.20", der_tlv(0x1E, units));
  return der_set_of({local_key_id, name});
}

}  // namespace

std::vector<std::uint8_t> signature_algorithm_identifier(const PrivateKey& key, DigestAlgorithm digest) {
  if (std::holds_alternative<RsaKey>(key.public_key)) return der_algorithm_identifier(RSA_ROWS[digest.id()], der_null());
  return der_algorithm_identifier(ECDSA_ROWS[digest.id()]);
}

UtcDateTime years_later(const UtcDateTime& start, std::uint32_t years) {
  UtcDateTime end = start;
  end.year += years;
  if (end.month == 2 && end.day == 29 && !leap_year(end.year)) end.day = 28;
  return end;
}

std::vector<std::uint8_t> new_digital_id_serial(std::string_view name, std::int64_t unix_seconds) {
  std::vector<std::uint8_t> input(name.begin(), name.end());
  for (int shift = 56; shift >= 0; shift -= 8)
    input.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(unix_seconds) >> shift));
  auto digest = digest_bytes(DigestAlgorithm::Sha256, input);
  digest.resize(8);
  return digest;
}

Result<Certificate> build_self_signed_certificate(const X509Name& subject, const PrivateKey& key,
                                                  const UtcDateTime& not_before, std::uint32_t years,
                                                  ByteView serial) {
  const DigestAlgorithm digest =
      std::holds_alternative<P384Key>(key.public_key) ? DigestAlgorithm::Sha384 : DigestAlgorithm::Sha256;
  const auto algorithm = signature_algorithm_identifier(key, digest);
  const auto validity = der_sequence({encode_der_time(not_before), encode_der_time(years_later(not_before, years))});
  const auto spki = encode_subject_public_key_info(key.public_key);
  static constexpr std::uint8_t key_usage[] = {0x03, 0x02, 0x06, 0xC0};
  const auto ski = der_tlv(0x04, digest_bytes(DigestAlgorithm::Sha1, spki));
  const auto eku = der_sequence({der_oid("1.3.6.1.5.5.7.3.4"), der_oid("1.2.840.113583.1.1.5")});
  const auto extensions = der_sequence({der_extension("2.5.29.15", true, key_usage),
                                        der_extension("2.5.29.14", false, ski), der_extension("2.5.29.37", false, eku)});
  static constexpr std::uint8_t two = 2;
  const auto tbs = der_sequence({der_tlv(0xA0, der_integer(ByteView(&two, 1))), der_integer(serial), algorithm,
                                 subject.der, validity, subject.der, spki, der_tlv(0xA3, extensions)});
  auto signature = sign_with_private_key(key, digest, tbs);
  if (!signature) return fail(signature);
  const auto certificate = der_sequence({tbs, algorithm, der_bit_string(*signature)});
  return parse_certificate(certificate);
}

Result<std::vector<std::uint8_t>> write_pkcs12_digital_id(const DigitalId& id, std::string_view password) {
  // A certificate-store key never leaves its store.
  if (id.private_key.pkcs8_der.empty()) return unsupported("writing a certificate-store key to a file");
  const auto attributes = bag_attributes(id.certificate.der, id.friendly_name);

  std::vector<DerBytes> cert_bags{encode_cert_bag(id.certificate.der, ByteView(attributes))};
  for (const auto& c : id.chain) cert_bags.push_back(encode_cert_bag(c.der, std::nullopt));
  std::vector<DerPart> bag_views(cert_bags.begin(), cert_bags.end());
  const auto cert_safe = der_sequence(std::span<const DerPart>(bag_views));
  auto sealed_certs = pbes2_encrypt(password, cert_safe);
  if (!sealed_certs) return fail(sealed_certs);
  // Split our own SEQUENCE { algorithm, OCTET STRING } back into its parts.
  auto sealed = der_read_single(*sealed_certs, false);
  if (!sealed) return fail(sealed);
  auto sealed_parts = der_children(*sealed);
  if (!sealed_parts) return fail(sealed_parts);
  if (sealed_parts->size() != 2) return malformed("encrypted certificates");
  static constexpr std::uint8_t zero = 0;
  const auto cert_info = der_sequence(
      {der_oid("1.2.840.113549.1.7.6"),
       der_tlv(0xA0, der_sequence({der_integer(ByteView(&zero, 1)),
                                   der_sequence({der_oid("1.2.840.113549.1.7.1"), (*sealed_parts)[0].whole,
                                                 der_tlv(0x80, (*sealed_parts)[1].content)})}))});

  auto shrouded = pbes2_encrypt(password, id.private_key.pkcs8_der.view());
  if (!shrouded) return fail(shrouded);
  const auto key_bag = der_sequence({der_oid("1.2.840.113549.1.12.10.1.2"), der_tlv(0xA0, *shrouded), attributes});
  const auto key_safe = der_sequence({key_bag});
  const auto key_info = der_sequence({der_oid("1.2.840.113549.1.7.1"), der_tlv(0xA0, der_tlv(0x04, key_safe))});

  const auto auth_safe = der_sequence({cert_info, key_info});
  auto mac_salt = random_salt();
  if (!mac_salt) return fail(mac_salt);
  auto pw = bmp_password(password);
  auto mac_key = pkcs12_kdf(DigestAlgorithm::Sha256, pw, *mac_salt, Pkcs12Purpose::Mac, PBES2_WRITE_ITERATIONS, 32);
  cleanse(pw);
  const auto mac = pkcs12_hmac(DigestAlgorithm::Sha256, mac_key, auth_safe);
  cleanse(mac_key);
  static constexpr std::uint8_t iterations[] = {0x09, 0x27, 0xC0};
  const auto mac_data =
      der_sequence({der_sequence({der_algorithm_identifier(DigestAlgorithm(DigestAlgorithm::Sha256).oid()),
                                  der_tlv(0x04, mac)}),
                    der_tlv(0x04, *mac_salt), der_tlv(0x02, iterations)});
  static constexpr std::uint8_t three = 3;
  return der_sequence({der_integer(ByteView(&three, 1)),
                       der_sequence({der_oid("1.2.840.113549.1.7.1"), der_tlv(0xA0, der_tlv(0x04, auth_safe))}),
                       mac_data});
}

}  // namespace quill::sign
