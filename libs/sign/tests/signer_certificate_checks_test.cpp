#include "sign/signer_certificate_checks.hpp"

#include <gtest/gtest.h>

#include "openssl_pki.hpp"
#include "sign/wordings.hpp"

namespace quill::sign {
namespace {

constexpr std::uint16_t bit(unsigned n) { return static_cast<std::uint16_t>(1u << n); }

Certificate with(std::optional<std::uint16_t> key_usage, std::optional<std::vector<std::string>> eku,
                 std::vector<std::string> critical = {}) {
  Certificate c;
  c.key_usage = key_usage;
  c.extended_key_usage = std::move(eku);
  c.unrecognised_critical_extensions = std::move(critical);
  return c;
}

TEST(SignerCertificateChecks, FirstFailingTestDecides) {
  using V = std::vector<std::string>;
  const std::string any = "2.5.29.37.0", server = "1.3.6.1.5.5.7.3.1", client = "1.3.6.1.5.5.7.3.2";
  const std::string tsa = "1.3.6.1.5.5.7.3.8";
  struct Case {
    const char* what;
    Certificate certificate;
    std::optional<std::string_view> sentence;
    bool timestamping;
  } cases[] = {
      {"nothing", with(std::nullopt, std::nullopt), std::nullopt, false},
      {"key encipherment only", with(bit(2), V{"1.3.6.1.5.5.7.3.4"}), pdf::SIGNER_KEY_USAGE, false},
      {"non-repudiation only", with(bit(1), std::nullopt), std::nullopt, false},
      {"server and client", with(std::nullopt, V{server, client}), pdf::SIGNER_EXTENDED_KEY_USAGE, false},
      {"plus any purpose", with(std::nullopt, V{server, client, any}), std::nullopt, false},
      {"undecodable purposes", with(std::nullopt, V{}), pdf::SIGNER_EXTENDED_KEY_USAGE, false},
      {"each document purpose", with(bit(0), V{"1.2.840.113583.1.1.5"}), std::nullopt, false},
      {"windows document signing", with(bit(0), V{"1.3.6.1.4.1.311.10.3.12"}), std::nullopt, false},
      {"document signing", with(bit(0), V{"1.3.6.1.5.5.7.3.36"}), std::nullopt, false},
      {"code signing", with(bit(0), V{"1.3.6.1.5.5.7.3.3"}), std::nullopt, false},
      {"near miss", with(bit(0), V{"1.3.6.1.5.5.7.3.4 "}), pdf::SIGNER_EXTENDED_KEY_USAGE, false},
      {"critical", with(std::nullopt, std::nullopt, {"2.5.29.30", "2.5.29.36"}), pdf::SIGNER_CRITICAL_EXTENSIONS, false},
      {"time stamping", with(bit(0), V{tsa}), pdf::SIGNER_EXTENDED_KEY_USAGE, true},
      {"time stamping without key usage", with(std::nullopt, V{server, tsa}), pdf::SIGNER_EXTENDED_KEY_USAGE, true},
      {"time stamping, keyCertSign only", with(bit(5), V{tsa}), pdf::SIGNER_KEY_USAGE, false},
      {"time stamping, critical extension", with(bit(0), V{tsa}, {"1.2.3"}), pdf::SIGNER_EXTENDED_KEY_USAGE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto problem = check_signer_certificate(c.certificate);
    EXPECT_EQ(problem.has_value(), c.sentence.has_value());
    if (problem && c.sentence) {
      EXPECT_EQ(problem->template_, *c.sentence);
    }
    EXPECT_EQ(c.certificate.is_timestamping_certificate(), c.timestamping);
  }
}

TEST(SignerCertificateChecks, SentencesAndClauses) {
  const auto critical = with(std::nullopt, std::nullopt, {"2.5.29.30", "2.5.29.36"});
  const auto problem = check_signer_certificate(critical);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->text,
            "The signer's certificate has critical extensions PDF Quillora does not recognize (2.5.29.30, 2.5.29.36).");
  EXPECT_EQ(problem->arguments, SignMessage::Arguments(SignMessage::Text{"2.5.29.30, 2.5.29.36"}));
  EXPECT_EQ(signer_certificate_problem(critical),
            "it has critical extensions PDF Quillora does not recognize (2.5.29.30, 2.5.29.36)");
  EXPECT_EQ(signer_certificate_problem(with(bit(2), std::nullopt)),
            "it does not allow digital signatures (its key usage has neither digital signature nor non-repudiation)");
  EXPECT_EQ(check_signer_certificate(with(bit(2), std::nullopt))->arguments,
            SignMessage::Arguments(SignMessage::NoArguments{}));
  EXPECT_EQ(signer_certificate_problem(with(std::nullopt, std::nullopt)), std::nullopt);
}

TEST(SignerCertificateChecks, OpenSslIssuedCertificates) {
  test::OpenSslPki pki;
  if (!pki.ok()) GTEST_SKIP() << "openssl command line not available";
  auto signer = parse_certificate(pki.file("rsa.der"));
  auto tsa = parse_certificate(pki.file("tsa.der"));
  auto ca = parse_certificate(pki.file("ca.der"));
  ASSERT_TRUE(signer && tsa && ca);
  EXPECT_FALSE(check_signer_certificate(*signer));
  EXPECT_FALSE(signer->is_timestamping_certificate());
  EXPECT_TRUE(tsa->is_timestamping_certificate());
  EXPECT_EQ(check_signer_certificate(*tsa)->template_, pdf::SIGNER_EXTENDED_KEY_USAGE);
  EXPECT_EQ(check_signer_certificate(*ca)->template_, pdf::SIGNER_KEY_USAGE);
}

}  // namespace
}  // namespace quill::sign
