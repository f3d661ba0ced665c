// The yes-or-no tests applied to a timestamp authority's certificate.

#include <gtest/gtest.h>

#include "ca_hierarchy.hpp"
#include "sign/certificate_trust.hpp"

namespace quill::sign {
namespace {

// Authorities under Intermediate Two, valid through 2030 only: with key
// usage for signatures, with keyCertSign alone, and without key usage.
const test::CaHierarchy& hierarchy() {
  static const test::CaHierarchy h;
  static const bool issued = h.ok() && h.step(R"(
cat >> int2/ca.cnf <<X
[v3_tsa]
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=critical,timeStamping
[v3_tsa_kcs]
basicConstraints=CA:FALSE
keyUsage=critical,keyCertSign
extendedKeyUsage=critical,timeStamping
[v3_tsa_noku]
basicConstraints=CA:FALSE
extendedKeyUsage=critical,timeStamping
X
for t in tsa tsa_kcs tsa_noku; do
  openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out $t.key
  openssl req -new -key $t.key -subj "/CN=Authority $t" -config int2/ca.cnf -out $t.csr
  openssl ca -batch -notext -config int2/ca.cnf -extensions v3_$t -in $t.csr -out $t.pem \
    -startdate 20300101000000Z -enddate 20301231235959Z
  openssl x509 -in $t.pem -outform DER -out $t.der
done
)");
  EXPECT_TRUE(issued);
  return h;
}

class CertificateTrust : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::have_openssl() || !hierarchy().ok()) GTEST_SKIP() << "openssl missing";
  }
};

TEST_F(CertificateTrust, ValidityBoundsAndTheChainToTrust) {
  const auto& h = hierarchy();
  const Certificate tsa = h.certificate("tsa.der");
  // As the verifier gathers them: the token's certificates, then the trusted.
  const std::vector<Certificate> trusted{h.certificate("root/cert.der")};
  const std::vector<Certificate> at_hand{h.certificate("int2/cert.der"), h.certificate("int1/cert.der"), trusted[0]};
  const DerTime inside{2030, 6, 1, 12, 0, 0};
  const DerTime last_second{2030, 12, 31, 23, 59, 59};
  const DerTime before{2029, 12, 31, 23, 59, 59};

  EXPECT_TRUE(valid_and_chains_to_trust(tsa, inside, at_hand, trusted));
  EXPECT_TRUE(valid_and_chains_to_trust(tsa, last_second, at_hand, trusted));
  EXPECT_TRUE(issued_for_time_stamping(tsa, last_second));
  // One second before its validity: not valid, though the chain is trusted.
  EXPECT_FALSE(valid_and_chains_to_trust(tsa, before, at_hand, trusted));
  EXPECT_TRUE(chains_to_trust(tsa, before, at_hand, trusted));
  EXPECT_FALSE(issued_for_time_stamping(tsa, before));
  // No trust list, or no way to the root.
  EXPECT_FALSE(chains_to_trust(tsa, inside, at_hand, {}));
  EXPECT_FALSE(valid_and_chains_to_trust(tsa, inside, at_hand, {}));
  EXPECT_FALSE(chains_to_trust(tsa, inside, {}, trusted));
  // The authority itself in the list is trusted whatever is at hand.
  const std::vector<Certificate> itself{tsa};
  EXPECT_TRUE(valid_and_chains_to_trust(tsa, inside, {}, itself));
}

TEST_F(CertificateTrust, KeyUsageOfATimeStampingCertificate) {
  const auto& h = hierarchy();
  const DerTime inside{2030, 6, 1, 12, 0, 0};
  EXPECT_FALSE(issued_for_time_stamping(h.certificate("tsa_kcs.der"), inside));
  EXPECT_TRUE(issued_for_time_stamping(h.certificate("tsa_noku.der"), inside));
  // A signer without the time-stamping purpose.
  EXPECT_FALSE(issued_for_time_stamping(h.certificate("leaf.der"), DerTime{2027, 1, 1, 0, 0, 0}));
}

}  // namespace
}  // namespace quill::sign
