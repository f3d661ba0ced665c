#include <gtest/gtest.h>

#include "openssl_pki.hpp"
#include "sign/cms.hpp"
#include "sign/cms_builder.hpp"
#include "sign/der_writer.hpp"
#include "sign/new_digital_id.hpp"
#include "sign/signing_utilities.hpp"

namespace quill::sign {
namespace {

using test::to_hex;

class CmsBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pki.ok()) GTEST_SKIP() << "openssl not available";
  }
  Certificate certificate(const std::string& name) { return *parse_certificate(pki.file(name)); }
  PrivateKey key(const std::string& name) {
    EXPECT_TRUE(pki.step("openssl pkcs8 -topk8 -nocrypt -in " + name + " -outform DER -out key.der"));
    return *read_private_key(pki.file("key.der"));
  }
  static inline test::OpenSslPki pki;
};

TEST_F(CmsBuilder, OpensslVerifiesWhatWeBuild) {
  const std::string content = "the signed byte ranges";
  test::write_text(pki.path() / "content.bin", content);
  struct Case {
    const char* cert;
    const char* key;
    DigestAlgorithm digest;
  } cases[] = {{"rsa.der", "rsa.key", DigestAlgorithm::Sha256}, {"p384.der", "p384.key", DigestAlgorithm::Sha384}};
  for (const auto& c : cases) {
    auto signer = certificate(c.cert);
    std::vector<Certificate> chain{certificate("ca.der"), signer};
    auto cms = build_signed_data(key(c.key), signer, chain, c.digest, digest_bytes(c.digest, as_bytes(content)));
    ASSERT_TRUE(cms) << cms.error().message();
    test::write_file(pki.path() / "sig.der", *cms);
    EXPECT_TRUE(pki.step("openssl cms -verify -binary -inform DER -in sig.der -content content.bin -CAfile ca.pem "
                         "-purpose any -out /dev/null"))
        << c.cert;
    auto read = read_signed_data(*cms);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_TRUE(read->notes.empty());
    EXPECT_EQ(read->content_type, "1.2.840.113549.1.7.1");
    EXPECT_FALSE(read->econtent);
    ASSERT_EQ(read->certificates.size(), 2u);
    EXPECT_EQ(read->certificates[0].der, signer.der);
    EXPECT_EQ(read->signer.message_digest, digest_bytes(c.digest, as_bytes(content)));
    EXPECT_TRUE(read->signer.has_signing_certificate);
    auto found = signer_certificate(*cms);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->der, signer.der);
    EXPECT_FALSE(read->signer.signing_time);
    EXPECT_EQ(read->signer.digest_algorithm, c.digest);
    auto hexed = to_hex(*read->signer.signed_attributes_der);
    EXPECT_EQ(hexed.substr(0, 2), "31");
    EXPECT_NE(hexed.find("301806092a864886f70d010903310b06092a864886f70d010701"), std::string::npos);

    std::vector<std::uint8_t> token{0x30, 0x03, 0x02, 0x01, 0x05};
    auto stamped = add_timestamp_token(*cms, token);
    ASSERT_TRUE(stamped) << stamped.error().message();
    auto again = read_signed_data(*stamped);
    ASSERT_TRUE(again) << again.error().message();
    EXPECT_TRUE(again->signer.has_timestamp_attribute);
    EXPECT_EQ(again->signer.timestamp_token, token);
    EXPECT_EQ(again->signer.signature, read->signer.signature);
    EXPECT_EQ(again->signer.signed_attributes_der, read->signer.signed_attributes_der);
    test::write_file(pki.path() / "sig.der", *stamped);
    EXPECT_TRUE(pki.step("openssl cms -verify -binary -inform DER -in sig.der -content content.bin -CAfile ca.pem "
                         "-purpose any -out /dev/null"));
  }
}

TEST_F(CmsBuilder, NewDigitalIdSignsForOpenssl) {
  auto k = generate_ec_key();
  ASSERT_TRUE(k);
  auto subject = build_distinguished_name("Jane Doe", "", "", "", "");
  auto cert = build_self_signed_certificate(subject, *k, {2026, 1, 1, 0, 0, 0}, 5, test::hex("8f01"));
  ASSERT_TRUE(cert);
  EXPECT_EQ(to_hex(cert->serial), "008f01");
  test::write_text(pki.path() / "content.bin", "x");
  auto cms = build_signed_data(*k, *cert, {}, DigestAlgorithm::Sha256, digest_bytes(DigestAlgorithm::Sha256, as_bytes("x")));
  ASSERT_TRUE(cms);
  EXPECT_NE(to_hex(*cms).find("0203008f01"), std::string::npos);
  test::write_file(pki.path() / "sig.der", *cms);
  test::write_file(pki.path() / "self.der", cert->der);
  EXPECT_TRUE(pki.step("openssl x509 -inform DER -in self.der -out self.pem && openssl cms -verify -binary -inform DER "
                       "-in sig.der -content content.bin -CAfile self.pem -purpose any -out /dev/null"));
}

TEST(CmsTimestamp, Refusals) {
  struct Case {
    std::vector<std::uint8_t> input;
    const char* message;
  } cases[] = {
      {der_sequence({der_oid("1.2.840.113549.1.7.1")}), "malformed data: CMS: ContentInfo"},
      {der_sequence({der_oid("1.2.840.113549.1.7.1"), der_tlv(0xA0, der_null())}), "malformed data: CMS: not SignedData"},
      {der_sequence({der_oid("1.2.840.113549.1.7.2"), der_tlv(0xA0, der_sequence({der_null()}))}),
       "malformed data: CMS: no signerInfos"},
      {der_sequence({der_oid("1.2.840.113549.1.7.2"), der_tlv(0xA0, der_sequence({der_set_of({})}))}),
       "malformed data: CMS: no signer"},
      {der_sequence({der_oid("1.2.840.113549.1.7.2"),
                     der_tlv(0xA0, der_sequence({der_set_of({der_sequence({der_null()})})}))}),
       "malformed data: CMS: malformed signerInfo"},
  };
  for (const auto& c : cases) {
    auto r = add_timestamp_token(c.input, test::hex("300302 0105"));
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().message(), c.message);
  }
}

}  // namespace
}  // namespace quill::sign
