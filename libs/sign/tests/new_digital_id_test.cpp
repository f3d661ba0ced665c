#include <gtest/gtest.h>

#include "sign/certificate_files.hpp"
#include "sign/der.hpp"
#include "sign/new_digital_id.hpp"
#include "test_util.hpp"

namespace quill::sign {
namespace {

using test::to_hex;

DigitalId make_id(PrivateKey key, const UtcDateTime& when = {2026, 12, 18, 10, 30, 0}) {
  auto subject = build_distinguished_name("Jane Doe", "", "", "", "");
  auto serial = new_digital_id_serial("Jane Doe", 1'800'000'000);
  auto certificate = build_self_signed_certificate(subject, key, when, 5, serial);
  EXPECT_TRUE(certificate) << certificate.error().message();
  return DigitalId{std::move(key), std::move(*certificate), {}, std::string("Jane Doe")};
}

TEST(NewDigitalId, CertificateFields) {
  auto key = generate_ec_key();
  ASSERT_TRUE(key);
  auto id = make_id(std::move(*key));
  const auto& c = id.certificate;
  EXPECT_EQ(c.version, 2u);
  EXPECT_EQ(c.issuer.der, c.subject.der);
  EXPECT_TRUE(c.is_signed_by(c));
  EXPECT_EQ(c.key_usage, std::optional<std::uint16_t>(0x3));
  ASSERT_TRUE(c.extended_key_usage);
  EXPECT_EQ(*c.extended_key_usage, (std::vector<std::string>{"1.3.6.1.5.5.7.3.4", "1.2.840.113583.1.1.5"}));
  EXPECT_EQ(c.subject_key_id, digest_bytes(DigestAlgorithm::Sha1, encode_subject_public_key_info(c.public_key)));
  EXPECT_EQ(c.not_after, (UtcDateTime{2031, 12, 18, 10, 30, 0}));
  EXPECT_FALSE(c.has_basic_constraints);
}

TEST(NewDigitalId, SerialsAndDates) {
  auto key = generate_ec_key();
  ASSERT_TRUE(key);
  auto subject = build_distinguished_name("A", "", "", "", "");
  auto high = build_self_signed_certificate(subject, *key, {2026, 1, 1, 0, 0, 0}, 5, test::hex("80 01 02 03 04 05 06 07"));
  ASSERT_TRUE(high);
  EXPECT_EQ(to_hex(high->serial), "008001020304050607");
  auto low = build_self_signed_certificate(subject, *key, {2026, 1, 1, 0, 0, 0}, 5, test::hex("00 00 12 34"));
  ASSERT_TRUE(low);
  EXPECT_EQ(to_hex(low->serial), "1234");
  auto late = build_self_signed_certificate(subject, *key, {2046, 6, 1, 0, 0, 0}, 5, test::hex("01"));
  ASSERT_TRUE(late);
  EXPECT_EQ(late->not_after, (UtcDateTime{2051, 6, 1, 0, 0, 0}));
  EXPECT_EQ(years_later({2028, 2, 29, 12, 0, 0}, 5), (UtcDateTime{2033, 2, 28, 12, 0, 0}));
  EXPECT_EQ(years_later({2028, 2, 29, 12, 0, 0}, 4), (UtcDateTime{2032, 2, 29, 12, 0, 0}));
}

TEST(NewDigitalId, PemLines) {
  Certificate c;
  c.der.assign(1000, 0xAB);
  auto pem = certificate_to_pem(c);
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < pem.size();) {
    auto nl = pem.find('\n', pos);
    lines.push_back(pem.substr(pos, nl - pos));
    pos = nl + 1;
  }
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[1].size(), 64u);
  EXPECT_EQ(lines[21].size(), 56u);
  EXPECT_EQ(lines[22], "-----END CERTIFICATE-----");
}

class NewDigitalIdFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::have_openssl()) GTEST_SKIP();
  }
  test::TempDir dir;
};

TEST_F(NewDigitalIdFiles, OpensslReadsWhatWeWrite) {
  for (const char* type : {"p256", "rsa2048", "p384"}) {
    Result<PrivateKey> key = std::string(type) == "p384" ? Result<PrivateKey>(std::unexpected(SignError::crypto("")))
                                                          : generate_key_for_type(type);
    if (std::string(type) == "p384") {
      ASSERT_TRUE(test::run(dir.path(), "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384 -out k.pem && "
                                        "openssl pkcs8 -topk8 -nocrypt -in k.pem -outform DER -out k.der"));
      key = read_private_key(test::read_file(dir.path() / "k.der"));
    }
    ASSERT_TRUE(key) << type;
    auto id = make_id(std::move(*key), {2028, 2, 29, 8, 0, 0});
    auto file = write_pkcs12_digital_id(id, "correct horse");
    ASSERT_TRUE(file) << file.error().message();
    test::write_file(dir.path() / "id.p12", *file);
    auto info = test::run(dir.path(), "(openssl pkcs12 -info -noout -in id.p12 -passin 'pass:correct horse' 2>&1)");
    ASSERT_TRUE(info) << type;
    EXPECT_NE(info->find("MAC: sha256, Iteration 600000"), std::string::npos) << *info;
    EXPECT_NE(info->find("PBES2, PBKDF2, AES-256-CBC, Iteration 600000, PRF hmacWithSHA256"), std::string::npos);
    auto names = test::run(dir.path(), "openssl pkcs12 -info -nokeys -in id.p12 -passin 'pass:correct horse'");
    ASSERT_TRUE(names);
    EXPECT_NE(names->find("friendlyName: Jane Doe"), std::string::npos);
    ASSERT_TRUE(test::run(dir.path(), "openssl pkcs12 -in id.p12 -nokeys -passin 'pass:correct horse' -out c.pem"));
    auto text = test::run(dir.path(), "openssl x509 -in c.pem -noout -text -enddate");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Version: 3 (0x2)"), std::string::npos);
    EXPECT_NE(text->find("X509v3 Key Usage: critical\n                Digital Signature, Non Repudiation"),
              std::string::npos)
        << *text;
    EXPECT_NE(text->find("E-mail Protection, 1.2.840.113583.1.1.5"), std::string::npos);
    EXPECT_NE(text->find("X509v3 Subject Key Identifier"), std::string::npos);
    EXPECT_NE(text->find("notAfter=Feb 28 08:00:00 2033 GMT"), std::string::npos) << *text;
    if (test::run(dir.path(), "python3 -c 'import cryptography'")) {
      test::write_text(dir.path() / "verify.py", R"(
from cryptography import x509
from cryptography.hazmat.primitives.asymmetric import ec, padding, rsa
c = x509.load_pem_x509_certificate(open('c.pem', 'rb').read())
k = c.public_key()
if isinstance(k, rsa.RSAPublicKey):
    k.verify(c.signature, c.tbs_certificate_bytes, padding.PKCS1v15(), c.signature_hash_algorithm)
else:
    k.verify(c.signature, c.tbs_certificate_bytes, ec.ECDSA(c.signature_hash_algorithm))
print('verified')
)");
      auto verified = test::run(dir.path(), "python3 verify.py");
      EXPECT_TRUE(verified && verified->find("verified") != std::string::npos) << type;
    }
    auto again = write_pkcs12_digital_id(id, "correct horse");
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *file);
    for (const auto* bytes : {&*file, &*again}) {
      auto back = read_digital_id_file(*bytes, "correct horse");
      ASSERT_TRUE(back) << back.error().message();
      EXPECT_EQ(back->certificate.der, id.certificate.der);
      EXPECT_EQ(to_hex(back->private_key.pkcs8_der.view()), to_hex(id.private_key.pkcs8_der.view()));
      EXPECT_EQ(back->friendly_name, "Jane Doe");
    }
    auto wrong = read_digital_id_file(*file, "Correct horse");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(), "the password is incorrect");
  }
}

TEST(NewDigitalId, AttributeOrderFollowsTheEncoding) {
  auto key = generate_ec_key();
  ASSERT_TRUE(key);
  for (auto [name, name_first] : {std::pair{"Short Name", true}, std::pair{"Eleven Unit", false}}) {
    auto id = make_id(*key);
    id.friendly_name = name;
    auto file = write_pkcs12_digital_id(id, "pw");
    ASSERT_TRUE(file);
    auto back = read_digital_id_file(*file, "pw");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->friendly_name, name);
    // pfx -> authSafe -> the key ContentInfo -> SafeContents -> bag attributes.
    auto pfx = *der_children(*der_read_single(*file, false));
    auto auth = *der_children(pfx[1]);
    auto safe_octets = *der_octet_string(*der_read_single(auth[1].content, false), "a");
    auto safe = safe_octets.to_vector();
    auto infos = *der_children(*der_read_single(safe, false));
    auto key_info = *der_children(infos[1]);
    auto bags_octets = der_octet_string(*der_read_single(key_info[1].content, false), "b")->to_vector();
    auto bags = *der_children(*der_read_single(bags_octets, false));
    auto bag = *der_children(bags[0]);
    auto attributes = *der_children(bag[2]);
    ASSERT_EQ(attributes.size(), 2u);
    auto first = *der_children(attributes[0]);
    EXPECT_EQ(*der_oid_text(first[0]), name_first ? "1.2.840.113549.1.9.20" : "1.2.840.113549.1.9.21") << name;
  }
}

}  // namespace
}  // namespace quill::sign
