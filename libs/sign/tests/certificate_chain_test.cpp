#include "sign/certificate_chain.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "ca_hierarchy.hpp"
#include "sign/name.hpp"
#include "sign/signer_certificate_checks.hpp"
#include "sign/wordings.hpp"

namespace quill::sign {
namespace {

const test::CaHierarchy& pki() {
  static const test::CaHierarchy h;
  return h;
}

std::vector<std::string> names(const CertificateChain& chain) {
  std::vector<std::string> out;
  for (const auto* c : chain.certificates) out.push_back(name_display(c->subject));
  return out;
}

std::string note_text(const CertificateChain& chain) { return chain.note ? chain.note->text : "(none)"; }

class Chains : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pki().ok()) GTEST_SKIP() << "openssl command line not available";
    root = pki().certificate("root/cert.der");
    int1 = pki().certificate("int1/cert.der");
    int2 = pki().certificate("int2/cert.der");
    leaf = pki().certificate("leaf.der");
  }
  Certificate root, int1, int2, leaf;
};

TEST_F(Chains, FollowsTheOrderOpenSslVerifies) {
  const std::vector<Certificate> candidates = {root, leaf, int1, int2};
  const auto chain = build_certificate_chain(leaf, candidates);
  EXPECT_FALSE(chain.note) << note_text(chain);
  ASSERT_EQ(chain.certificates.size(), 4u);
  EXPECT_EQ(chain.certificates[0], &leaf);
  EXPECT_EQ(chain.certificates[1], &candidates[3]);

  auto shown = pki().output(
      "cat int1/cert.pem int2/cert.pem > untrusted.pem\n"
      "openssl verify -show_chain -CAfile root/cert.pem -untrusted untrusted.pem leaf.pem");
  ASSERT_TRUE(shown);
  std::vector<std::string> expected;
  std::istringstream lines(*shown);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("CN = ");
    if (!line.starts_with("depth=") || at == std::string::npos) continue;
    const auto end = line.find_first_of(",(", at);
    auto cn = line.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5);
    while (!cn.empty() && cn.back() == ' ') cn.pop_back();
    expected.push_back(cn);
  }
  EXPECT_EQ(names(chain), expected);
}

TEST_F(Chains, SelfSignedStartStandsAlone) {
  const std::vector<Certificate> candidates = {root, int1, int2};
  const auto chain = build_certificate_chain(root, candidates);
  EXPECT_EQ(chain.certificates.size(), 1u);
  EXPECT_FALSE(chain.note);
}

TEST_F(Chains, RejectionsCarryTheReasonAndBothNames) {
  const auto nobc = pki().certificate("int2nobc.der");
  const auto noku = pki().certificate("int2noku.der");
  const auto crit = pki().certificate("int2crit.der");
  ASSERT_FALSE(nobc.has_basic_constraints);
  ASSERT_EQ(crit.unrecognised_critical_extensions, std::vector<std::string>{"1.2.3.4.5"});
  struct Case {
    Certificate candidate;
    std::string_view sentence;
  } cases[] = {
      {nobc, pdf::CHAIN_NOT_CA},
      {noku, pdf::CHAIN_NOT_CA},
      {crit, pdf::CHAIN_CRITICAL},
  };
  for (const auto& c : cases) {
    const std::vector<Certificate> candidates = {c.candidate, int1, root};
    const auto chain = build_certificate_chain(leaf, candidates);
    EXPECT_EQ(chain.certificates.size(), 1u);
    ASSERT_TRUE(chain.note);
    EXPECT_EQ(chain.note->template_, c.sentence);
    EXPECT_EQ(chain.note->arguments,
              SignMessage::Arguments(SignMessage::TwoTexts{"Intermediate Two", "Leaf Signer"}));
    EXPECT_NE(chain.note->text.find("The certificate of Intermediate Two "), std::string::npos) << chain.note->text;
    EXPECT_NE(chain.note->text.find("vouch for Leaf Signer."), std::string::npos) << chain.note->text;

    // A rejected candidate followed by a good one leaves no note.
    const std::vector<Certificate> with_good = {c.candidate, int2, int1, root};
    const auto good = build_certificate_chain(leaf, with_good);
    EXPECT_EQ(good.certificates.size(), 4u);
    EXPECT_FALSE(good.note) << note_text(good);
  }
}

TEST_F(Chains, KeyThatDoesNotVerifyIsSkippedSilently) {
  // Same subject as the intermediate, other key.
  ASSERT_TRUE(pki().step("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout fake.key "
                         "-subj '/CN=Intermediate Two' -days 10 -outform DER -out fake.der "
                         "-config root/ca.cnf -extensions v3_ca"));
  const auto fake = pki().certificate("fake.der");
  const std::vector<Certificate> candidates = {fake};
  const auto chain = build_certificate_chain(leaf, candidates);
  EXPECT_EQ(chain.certificates.size(), 1u);
  EXPECT_FALSE(chain.note);
  // The first fitting candidate wins.
  const std::vector<Certificate> two = {fake, int2, int2};
  EXPECT_EQ(build_certificate_chain(leaf, two).certificates.at(1), &two[1]);
}

TEST_F(Chains, PathLengthZero) {
  const auto root0 = pki().certificate("root0/cert.der");
  const auto int0 = pki().certificate("int0/cert.der");
  const auto leaf0 = pki().certificate("leaf0.der");
  const auto direct = pki().certificate("leafdirect.der");
  ASSERT_EQ(root0.path_length, 0u);
  const std::vector<Certificate> candidates = {int0, root0};
  const auto chain = build_certificate_chain(leaf0, candidates);
  EXPECT_EQ(chain.certificates.size(), 2u);
  ASSERT_TRUE(chain.note);
  EXPECT_EQ(chain.note->template_, pdf::CHAIN_PATH_LENGTH);
  EXPECT_EQ(chain.note->text,
            "The certificate of Path Zero Root does not allow this many CA certificates below it (path length), so "
            "it is not used to vouch for Path Zero Intermediate.");
  const auto ok = build_certificate_chain(direct, candidates);
  EXPECT_EQ(ok.certificates.size(), 2u);
  EXPECT_FALSE(ok.note);
}

TEST_F(Chains, ValidityIsInclusiveAndOnlyWithATime) {
  ASSERT_EQ(int1.not_after, (UtcDateTime{2040, 1, 1, 0, 0, 0}));
  const std::vector<Certificate> candidates = {int2, int1, root};
  const auto late = build_certificate_chain(leaf, candidates, UtcDateTime{2040, 1, 1, 0, 0, 1});
  EXPECT_EQ(late.certificates.size(), 2u);
  ASSERT_TRUE(late.note);
  EXPECT_EQ(late.note->text,
            "The certificate of Intermediate One was not valid at the time of signing, so it is not used to vouch "
            "for Intermediate Two.");
  const auto at_end = build_certificate_chain(leaf, candidates, UtcDateTime{2040, 1, 1, 0, 0, 0});
  EXPECT_EQ(at_end.certificates.size(), 4u);
  EXPECT_FALSE(at_end.note) << note_text(at_end);
  EXPECT_EQ(build_certificate_chain(leaf, candidates).certificates.size(), 4u);
}

TEST_F(Chains, VersionOneCertificatesVouchOnlyWhenSelfSigned) {
  const auto v1root = pki().certificate("v1root.der");
  const auto v1int = pki().certificate("v1int.der");
  ASSERT_EQ(v1root.version, 0u);
  const std::vector<Certificate> candidates = {v1int, v1root};
  const auto v1leaf = pki().certificate("v1leaf.der");
  const auto v1leaf2 = pki().certificate("v1leaf2.der");
  const auto direct = build_certificate_chain(v1leaf, candidates);
  EXPECT_EQ(names(direct), (std::vector<std::string>{"Version One Leaf", "Version One Root"}));
  EXPECT_FALSE(direct.note);
  const auto below = build_certificate_chain(v1leaf2, candidates);
  EXPECT_EQ(below.certificates.size(), 1u);
  ASSERT_TRUE(below.note);
  EXPECT_EQ(below.note->text,
            "The certificate of Version One Intermediate is not a CA certificate that may issue certificates, so it "
            "is not used to vouch for Leaf Under Version One Intermediate.");
}

TEST_F(Chains, RepeatedCandidatesNeverLoop) {
  const std::vector<Certificate> candidates = {int2, int2, int1, int1, root, root};
  EXPECT_EQ(build_certificate_chain(leaf, candidates).certificates.size(), 4u);
}

TEST_F(Chains, CrossCertifiedCasStopAtTheCycleOrTheLimit) {
  const auto start = pki().certificate("xleaf.der");
  std::vector<Certificate> pair = {pki().certificate("xb1.der"), pki().certificate("xa1.der")};
  const auto cycle = build_certificate_chain(start, pair);
  EXPECT_EQ(names(cycle), (std::vector<std::string>{"Cross Leaf", "Cross A", "Cross B"}));
  EXPECT_FALSE(cycle.note);

  std::vector<Certificate> many;
  for (int i = 1; i <= 6; ++i) {
    many.push_back(pki().certificate("xa" + std::to_string(i) + ".der"));
    many.push_back(pki().certificate("xb" + std::to_string(i) + ".der"));
  }
  const auto longest = build_certificate_chain(start, many);
  EXPECT_EQ(longest.certificates.size(), max_chain_length);
  EXPECT_FALSE(longest.note);
}

}  // namespace
}  // namespace quill::sign
