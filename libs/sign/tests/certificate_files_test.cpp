#include <gtest/gtest.h>

#include "openssl_pki.hpp"
#include "sign/certificate_files.hpp"

namespace quill::sign {
namespace {

class CertificateFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pki.ok()) GTEST_SKIP() << "openssl not available";
  }
  static inline test::OpenSslPki pki;
  std::string text(const std::string& name) {
    auto b = pki.file(name);
    return {b.begin(), b.end()};
  }
};

TEST_F(CertificateFiles, DerBundleAndPemInFileOrder) {
  auto der = load_certificates(pki.file("rsa.der"));
  ASSERT_TRUE(der);
  ASSERT_EQ(der->size(), 1u);
  EXPECT_EQ((*der)[0].der, pki.file("rsa.der"));

  ASSERT_TRUE(pki.step("cat p384.pem ca.pem rsa.pem > chain.pem\n"
                       "openssl crl2pkcs7 -nocrl -certfile chain.pem -outform DER -out chain.p7b\n"
                       "openssl crl2pkcs7 -nocrl -certfile chain.pem -out chain.p7.pem"));
  auto order = pki.output("openssl pkcs7 -inform DER -in chain.p7b -print_certs | grep subject=");
  ASSERT_TRUE(order);
  for (const char* name : {"chain.p7b", "chain.p7.pem"}) {
    auto bundle = load_certificates(pki.file(name));
    ASSERT_TRUE(bundle) << name << bundle.error().message();
    ASSERT_EQ(bundle->size(), 3u);
    std::string subjects;
    for (const auto& c : *bundle) subjects += format_distinguished_name(c.subject) + ";";
    EXPECT_EQ(subjects, "CN=P384 Signer;CN=Test Root CA, O=Quill Test;CN=Jane Doe, O=Example Ltd, C=GB;");
  }

  // A private key block before the certificate, Windows line ends.
  std::string mixed = text("rsa.key") + text("ca.pem") + text("rsa.pem");
  std::string crlf;
  for (char c : mixed) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  auto two = load_certificates(as_bytes(crlf));
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[1].der, pki.file("rsa.der"));
  EXPECT_EQ(certificate_to_pem((*two)[1]), text("rsa.pem"));
}

TEST_F(CertificateFiles, SystemBundle) {
  const char* path = "/etc/ssl/certs/ca-certificates.crt";
  if (!std::filesystem::exists(path)) GTEST_SKIP();
  auto bytes = test::read_file(path);
  std::string s(bytes.begin(), bytes.end());
  std::size_t expected = 0;
  for (auto pos = s.find("BEGIN CERTIFICATE"); pos != std::string::npos; pos = s.find("BEGIN CERTIFICATE", pos + 1))
    ++expected;
  auto all = load_certificates(bytes);
  ASSERT_TRUE(all) << all.error().message();
  EXPECT_EQ(all->size(), expected);
}

TEST_F(CertificateFiles, Errors) {
  auto cert = text("ca.pem");
  auto body_start = cert.find('\n') + 1;
  std::string body = cert.substr(body_start, cert.find("-----END") - body_start);
  struct Case {
    std::string input;
    const char* message;
  } cases[] = {
      {"", "malformed data: no certificate found (expected DER, PEM or a PKCS #7 bundle)"},
      {"hello\n", "malformed data: no certificate found (expected DER, PEM or a PKCS #7 bundle)"},
      {"-----BEGIN CERTIFICATE-----\n" + body + "-----END X509 CRL-----\n", "malformed data: a PEM block is not closed"},
      {"-----BEGIN CERTIFICATE-----\nAB*C\n-----END CERTIFICATE-----\n", "malformed data: PEM base64"},
  };
  for (const auto& c : cases) {
    auto r = load_certificates(as_bytes(c.input));
    ASSERT_FALSE(r) << c.input;
    EXPECT_EQ(r.error().message(), c.message);
  }
  // A BEGIN inside an open block starts over.
  auto restarted = load_certificates(as_bytes("-----BEGIN CERTIFICATE-----\nAAAA\n" + cert));
  ASSERT_TRUE(restarted);
  EXPECT_EQ(restarted->size(), 1u);
  // A corrupt DER certificate fails with the certificate reader's error.
  auto der = pki.file("ca.der");
  der[der.size() / 2] ^= 0xFF;
  der.resize(der.size() - 3);
  auto corrupt = load_certificates(der);
  ASSERT_FALSE(corrupt);
  EXPECT_EQ(corrupt.error().message(), parse_certificate(der).error().message());
}

TEST_F(CertificateFiles, SubjectNameOfAnyCertificate) {
  auto der = pki.file("rsa.der");
  auto name = certificate_subject_name(der);
  ASSERT_TRUE(name);
  EXPECT_EQ(format_distinguished_name(*name), "CN=Jane Doe, O=Example Ltd, C=GB");
  der.push_back(0);
  EXPECT_FALSE(certificate_subject_name(der));
}

}  // namespace
}  // namespace quill::sign
