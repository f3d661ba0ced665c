#include "sign/certificate.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "openssl_pki.hpp"
#include "sign/der_writer.hpp"
#include "sign/oids.hpp"
#include "test_util.hpp"

namespace quill::sign {
namespace {

using test::hex;
using test::to_hex;

// A certificate assembled from parts, for the reader's edge cases. The
// signature is not valid; the reader does not check it.
struct CertParts {
  std::optional<DerBytes> version = der_tlv(0xA0, der_integer(hex("02")));
  DerBytes serial = der_integer(hex("01"));
  DerBytes validity;
  std::vector<DerBytes> extensions;
  std::vector<DerBytes> extra_tbs;
  DerBytes spki;

  CertParts() {
    const auto nb = encode_der_time({2024, 1, 1, 0, 0, 0});
    const auto na = encode_der_time({2049, 12, 31, 23, 59, 59});
    validity = der_sequence({DerPart(nb), DerPart(na)});
    std::vector<std::uint8_t> key(65, 0x11);
    key[0] = 0x04;
    spki = encode_subject_public_key_info(P256Key{key});
  }

  DerBytes build() const {
    const auto name = build_distinguished_name("Test", "", "", "", "").der;
    const auto alg = der_algorithm_identifier("1.2.840.10045.4.3.2");
    std::vector<DerBytes> tbs_parts;
    if (version) tbs_parts.push_back(*version);
    tbs_parts.push_back(serial);
    tbs_parts.push_back(alg);
    tbs_parts.push_back(name);
    tbs_parts.push_back(validity);
    tbs_parts.push_back(name);
    tbs_parts.push_back(spki);
    for (const auto& e : extra_tbs) tbs_parts.push_back(e);
    if (!extensions.empty()) {
      std::vector<DerPart> ext(extensions.begin(), extensions.end());
      tbs_parts.push_back(der_tlv(0xA3, der_sequence(std::span<const DerPart>(ext))));
    }
    std::vector<DerPart> tp(tbs_parts.begin(), tbs_parts.end());
    const auto tbs = der_sequence(std::span<const DerPart>(tp));
    const auto sig = der_bit_string(hex("30 06 02 01 01 02 01 01"));
    return der_sequence({DerPart(tbs), DerPart(alg), DerPart(sig)});
  }
};

std::string error_of(const Result<Certificate>& r) { return r ? "(ok)" : r.error().message(); }

TEST(Certificates, VersionOneWithoutExtensions) {
  CertParts p;
  p.version.reset();
  const auto der = p.build();
  auto c = parse_certificate(der);
  ASSERT_TRUE(c) << error_of(c);
  EXPECT_EQ(c->version, 0u);
  EXPECT_FALSE(c->key_usage);
  EXPECT_FALSE(c->extended_key_usage);
  EXPECT_FALSE(c->has_basic_constraints);
  EXPECT_EQ(c->der, der);
  EXPECT_EQ(c->not_after, (UtcDateTime{2049, 12, 31, 23, 59, 59}));
  EXPECT_TRUE(c->is_valid_at({2024, 1, 1, 0, 0, 0}));
  EXPECT_TRUE(c->is_valid_at({2049, 12, 31, 23, 59, 59}));
  EXPECT_FALSE(c->is_valid_at({2050, 1, 1, 0, 0, 0}));
  EXPECT_FALSE(c->is_valid_at({2023, 12, 31, 23, 59, 59}));
}

TEST(Certificates, ReaderTolerancesAndErrors) {
  {
    CertParts p;
    p.version = der_tlv(0xA0, hex("05 00"));
    auto c = parse_certificate(p.build());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->version, 2u);
  }
  {
    CertParts p;
    p.serial = der_integer(hex("00 80 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13"));
    auto c = parse_certificate(p.build());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->serial.size(), 21u);
    EXPECT_EQ(c->serial_hex().substr(0, 6), "008001");
  }
  {
    auto der = CertParts().build();
    der.push_back(0);
    EXPECT_EQ(error_of(parse_certificate(der)), "malformed data: trailing bytes after DER element");
  }
  {
    const auto der = CertParts().build();
    auto top = der_read_single(der, false);
    const auto extra = der_null();
    std::vector<DerPart> four;
    const auto children = der_children(*top);
    for (const auto& k : *children) four.push_back(k.whole);
    four.push_back(extra);
    EXPECT_EQ(error_of(parse_certificate(der_sequence(std::span<const DerPart>(four)))), "malformed data: Certificate");
    const auto set = der_tlv(0x31, top->content);
    EXPECT_EQ(error_of(parse_certificate(set)), "malformed data: Certificate: expected tag 0x30, found 0x31");
  }
  {
    CertParts p;
    const auto nb = der_tlv(0x17, as_bytes("240101000000"));
    p.validity = der_sequence({DerPart(nb), DerPart(nb)});
    EXPECT_EQ(error_of(parse_certificate(p.build())), "malformed data: times must be in UTC (Z)");
  }
  {
    // Missing fields name the element.
    const auto name = build_distinguished_name("T", "", "", "", "").der;
    const auto serial = der_integer(hex("01"));
    const auto alg = der_algorithm_identifier("1.2.840.10045.4.3.2");
    const auto sig = der_bit_string(hex("00"));
    auto with_tbs = [&](std::initializer_list<DerPart> tbs_parts) {
      const auto tbs = der_sequence(tbs_parts);
      return error_of(parse_certificate(der_sequence({DerPart(tbs), DerPart(alg), DerPart(sig)})));
    };
    EXPECT_EQ(with_tbs({}), "malformed data: serial");
    EXPECT_EQ(with_tbs({DerPart(serial)}), "malformed data: issuer");
    EXPECT_EQ(with_tbs({DerPart(serial), DerPart(alg), DerPart(name)}), "malformed data: validity");
    EXPECT_EQ(with_tbs({DerPart(alg)}), "malformed data: serial: expected tag 0x02, found 0x30");
    const auto validity = CertParts().validity;
    EXPECT_EQ(with_tbs({DerPart(serial), DerPart(alg), DerPart(name), DerPart(validity)}), "malformed data: subject");
    EXPECT_EQ(with_tbs({DerPart(serial), DerPart(alg), DerPart(name), DerPart(validity), DerPart(name)}),
              "malformed data: public key");
  }
}

TEST(Certificates, Extensions) {
  CertParts p;
  p.extensions = {
      der_extension("2.5.29.30", true, hex("30 00")),
      der_extension("2.5.29.31", false, hex("30 00")),
      der_extension("2.5.29.17", true, hex("30 00")),
      // An empty criticality BOOLEAN counts as critical.
      der_sequence({DerPart(der_oid("1.2.3.4")), DerPart(hex("01 00")), DerPart(der_tlv(0x04, hex("05 00")))}),
      // Unreadable OID and non-OCTET STRING value: skipped.
      der_sequence({DerPart(hex("06 01 88")), DerPart(der_tlv(0x04, hex("05 00")))}),
      der_sequence({DerPart(der_oid("1.2.3.5")), DerPart(hex("01 01 FF")), DerPart(hex("05 00"))}),
      der_extension("2.5.29.15", true, hex("03 03 07 06 80")),
      der_extension("2.5.29.19", true, hex("30 06 01 01 FF 02 01 00")),
      der_extension("2.5.29.37", false, hex("04 00")),
  };
  auto c = parse_certificate(p.build());
  ASSERT_TRUE(c) << error_of(c);
  EXPECT_EQ(c->unrecognised_critical_extensions, (std::vector<std::string>{"2.5.29.30", "1.2.3.4"}));
  EXPECT_EQ(c->key_usage, std::uint16_t((1 << 5) | (1 << 6) | (1 << 8)));
  EXPECT_TRUE(c->is_ca);
  EXPECT_EQ(c->path_length, 0u);
  ASSERT_TRUE(c->extended_key_usage);
  EXPECT_TRUE(c->extended_key_usage->empty());
}

TEST(Certificates, ExtensionDecoder) {
  Certificate c;
  apply_certificate_extension(c, oid::key_usage, hex("03 02 07 80"));
  EXPECT_EQ(c.key_usage, 1u);
  apply_certificate_extension(c, oid::key_usage, {});
  EXPECT_EQ(c.key_usage, 0u);
  apply_certificate_extension(c, oid::basic_constraints, hex("30 00"));
  EXPECT_TRUE(c.has_basic_constraints);
  EXPECT_FALSE(c.is_ca);
  EXPECT_FALSE(c.path_length);
  apply_certificate_extension(c, oid::basic_constraints, hex("30 0E 01 01 FF 02 09 00 FF FF FF FF FF FF FF FF"));
  EXPECT_EQ(c.path_length, 0xFFFFFFFFu);
  apply_certificate_extension(c, oid::basic_constraints, hex("30 06 01 01 FF 02 01 80"));
  EXPECT_EQ(c.path_length, 0u);
  apply_certificate_extension(c, oid::authority_key_identifier, hex("30 04 80 02 AB CD"));
  EXPECT_EQ(to_hex(*c.authority_key_id), "abcd");
  apply_certificate_extension(c, oid::authority_key_identifier, hex("30 00"));
  EXPECT_FALSE(c.authority_key_id);
  apply_certificate_extension(c, oid::extended_key_usage, hex("30 0A 06 08 2B 06 01 05 05 07 03 04"));
  EXPECT_EQ(*c.extended_key_usage, (std::vector<std::string>{"1.3.6.1.5.5.7.3.4"}));
  apply_certificate_extension(c, oid::extended_key_usage, hex("30 03 06 01 88"));
  EXPECT_TRUE(c.extended_key_usage->empty());
  apply_certificate_extension(c, oid::subject_key_identifier, hex("04 02 01 02"));
  EXPECT_EQ(to_hex(*c.subject_key_id), "0102");
}

TEST(PublicKeys, LabelsAndUnsupportedKeys) {
  auto spki_of = [](std::string_view alg_oid, std::optional<DerBytes> param, ByteView key) {
    const auto alg = param ? der_algorithm_identifier(alg_oid, DerPart(*param)) : der_algorithm_identifier(alg_oid);
    const auto bits = der_bit_string(key);
    return der_sequence({DerPart(alg), DerPart(bits)});
  };
  auto read = [](const DerBytes& spki) {
    auto e = der_read_single(spki, false);
    return parse_subject_public_key_info(*e);
  };
  const auto dsa = spki_of("1.2.840.10040.4.1", std::nullopt, hex("02 01 05"));
  auto k = read(dsa);
  ASSERT_TRUE(k);
  EXPECT_EQ(key_algorithm_label(*k), "unsupported (public key algorithm 1.2.840.10040.4.1)");
  EXPECT_EQ(std::get<UnsupportedKey>(*k).spki_der, dsa);
  EXPECT_EQ(encode_subject_public_key_info(*k), dsa);
  EXPECT_EQ(to_hex(public_key_bits(*k)), "020105");
  EXPECT_EQ(key_algorithm_label(*read(spki_of(oid::ec_public_key, std::nullopt, hex("04")))),
            "unsupported (elliptic curve ?)");
  EXPECT_EQ(key_algorithm_label(*read(spki_of(oid::ec_public_key, der_oid("1.3.132.0.10"), hex("04")))),
            "unsupported (elliptic curve 1.3.132.0.10)");
  // Explicit curve parameters make the key unreadable.
  EXPECT_EQ(read(spki_of(oid::ec_public_key, der_sequence({DerPart(der_integer(hex("01")))}), hex("04")))
                .error()
                .message(),
            "malformed data: expected an OID");
  // A 2047-bit modulus with its leading zero octet.
  std::vector<std::uint8_t> modulus(257, 0xFF);
  modulus[0] = 0;
  modulus[1] = 0x7F;
  const auto n = der_integer(modulus), e = der_integer(hex("01 00 01"));
  const auto rsa = spki_of(oid::rsa_encryption, der_null(), der_sequence({DerPart(n), DerPart(e)}));
  auto rk = read(rsa);
  ASSERT_TRUE(rk);
  EXPECT_EQ(std::get<RsaKey>(*rk).modulus.size(), 256u);
  EXPECT_EQ(key_algorithm_label(*rk), "RSA 2047-bit");
  EXPECT_EQ(encode_subject_public_key_info(*rk), rsa);
  EXPECT_EQ(read(spki_of(oid::rsa_encryption, der_null(), hex("30 03 02 01 01"))).error().message(),
            "malformed data: RSAPublicKey");
  EXPECT_EQ(read(der_sequence({DerPart(der_null())})).error().message(), "malformed data: SubjectPublicKeyInfo");
}

struct BundleCert {
  std::vector<std::uint8_t> der;
  Certificate cert;
};

// Every certificate of the system bundle reads, is signed by itself, and
// shows the serial and key size that openssl prints. The bundle is only a
// collection of real certificates here; it anchors no trust.
TEST(Certificates, SystemBundleAgreesWithOpenSsl) {
  const char* bundle_path = "/etc/ssl/certs/ca-certificates.crt";
  std::ifstream in(bundle_path);
  if (!in || !test::have_openssl()) GTEST_SKIP() << "no system bundle or openssl";
  std::stringstream ss;
  ss << in.rdbuf();
  const auto blocks = test::pem_blocks(ss.str());
  ASSERT_GT(blocks.size(), 50u);
  test::TempDir dir;
  std::vector<Certificate> certs;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    auto c = parse_certificate(blocks[i]);
    ASSERT_TRUE(c) << i << ": " << c.error().message();
    EXPECT_TRUE(c->is_signed_by(*c)) << format_distinguished_name(c->subject);
    certs.push_back(std::move(*c));
    test::write_file(dir.path() / fmt::format("{:04}.der", i), blocks[i]);
  }
  auto out = test::run(dir.path(),
                       "for f in *.der; do openssl x509 -inform DER -in $f -noout -serial -text | "
                       "grep -E '^serial=|Public-Key:|ASN1 OID:'; echo END; done");
  ASSERT_TRUE(out);
  std::istringstream lines(*out);
  std::string line, serial, key;
  std::size_t i = 0;
  while (std::getline(lines, line)) {
    if (line.starts_with("serial=")) serial = line.substr(7);
    else if (line.find("Public-Key: (") != std::string::npos)
      key = line.substr(line.find('(') + 1, line.find(" bit") - line.find('(') - 1);
    else if (line.find("ASN1 OID: ") != std::string::npos) key += "/" + line.substr(line.find(": ") + 2);
    else if (line == "END") {
      ASSERT_LT(i, certs.size());
      const auto& c = certs[i];
      // openssl drops the sign octet; the record keeps it as encoded.
      const bool sign_octet = c.serial.size() > 1 && c.serial[0] == 0;
      EXPECT_EQ(c.serial_hex(), (sign_octet ? "00" : "") + serial) << i;
      const auto label = key_algorithm_label(c.public_key);
      if (std::holds_alternative<RsaKey>(c.public_key)) {
        EXPECT_EQ(label, "RSA " + key + "-bit") << i;
      } else if (key.ends_with("secp384r1")) {
        EXPECT_EQ(label, "ECDSA P-384") << i;
      } else if (key.ends_with("prime256v1")) {
        EXPECT_EQ(label, "ECDSA P-256") << i;
      }
      serial.clear();
      key.clear();
      ++i;
    }
  }
  EXPECT_EQ(i, certs.size());
  // One flipped byte of a root's signature.
  Certificate broken = certs[0];
  broken.signature[broken.signature.size() / 2] ^= 0x01;
  EXPECT_FALSE(broken.is_signed_by(certs[0]));
  EXPECT_FALSE(certs[0].is_signed_by(certs[1]));
}

TEST(Certificates, OpenSslIssuedSigners) {
  test::OpenSslPki pki;
  if (!pki.ok()) GTEST_SKIP() << "openssl could not make the test PKI";
  auto ca = parse_certificate(pki.file("ca.der"));
  auto rsa = parse_certificate(pki.file("rsa.der"));
  auto p384 = parse_certificate(pki.file("p384.der"));
  auto tsa = parse_certificate(pki.file("tsa.der"));
  ASSERT_TRUE(ca && rsa && p384 && tsa);
  EXPECT_TRUE(ca->is_ca);
  EXPECT_EQ(ca->key_usage, std::uint16_t((1 << 5) | (1 << 6)));
  EXPECT_EQ(format_distinguished_name(rsa->subject), "CN=Jane Doe, O=Example Ltd, C=GB");
  EXPECT_EQ(rsa->issuer.der, ca->subject.der);
  EXPECT_EQ(rsa->serial_hex(), "008F01");
  EXPECT_EQ(rsa->key_usage, std::uint16_t(3));
  EXPECT_EQ(*rsa->extended_key_usage, (std::vector<std::string>{"1.3.6.1.5.5.7.3.4"}));
  EXPECT_EQ(rsa->ocsp_urls, (std::vector<std::string>{"http://ocsp.example.test/a", "http://ocsp.example.test/b"}));
  EXPECT_EQ(rsa->crl_urls, (std::vector<std::string>{"http://crl.example.test/ca.crl"}));
  EXPECT_EQ(rsa->authority_key_id, ca->subject_key_id);
  EXPECT_EQ(key_algorithm_label(p384->public_key), "ECDSA P-384");
  EXPECT_EQ(*tsa->extended_key_usage, (std::vector<std::string>{"1.3.6.1.5.5.7.3.8"}));
  EXPECT_TRUE(tsa->unrecognised_critical_extensions.empty());
  for (const auto* c : {&*rsa, &*p384, &*tsa}) {
    EXPECT_TRUE(c->is_signed_by(*ca));
    EXPECT_FALSE(c->is_signed_by(*c));
    // The key writer reproduces openssl's SubjectPublicKeyInfo.
    auto top = der_read_single(c->tbs_der, false);
    auto fields = der_children(*top);
    const auto& spki = (*fields)[6].whole;
    EXPECT_EQ(encode_subject_public_key_info(c->public_key), std::vector<std::uint8_t>(spki.begin(), spki.end()));
  }
}

}  // namespace
}  // namespace quill::sign
