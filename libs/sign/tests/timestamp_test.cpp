#include "sign/timestamp.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "openssl_pki.hpp"
#include "sign/der_writer.hpp"
#include "sign/signer_certificate.hpp"

namespace quill::sign {
namespace {

using test::hex;

std::string error_of(const auto& r) { return r ? std::string("(ok)") : r.error().message(); }

// The test PKI's authority answering queries with `openssl ts -reply`.
class TimeStamps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki_ = new test::OpenSslPki;
    if (!pki_->ok()) return;
    ok_ = pki_->step(R"(
head -c 5000 /dev/urandom > data.bin
cat > ts.cnf <<'X'
[tsa]
default_tsa = tsa1
[tsa1]
serial = ./tsaserial
crypto_device = builtin
signer_digest = sha256
default_policy = 1.2.3.9.1
digests = sha256, sha384
accuracy = secs:1
ess_cert_id_alg = sha256
X
echo 01 > tsaserial
reply() { openssl ts -reply -config ts.cnf -inkey tsa.key -signer tsa.pem "$@"; }
openssl ts -query -data data.bin -sha256 -cert -no_nonce -out theirs.tsq
openssl ts -query -data data.bin -sha384 -cert -no_nonce -out sha384.tsq
openssl ts -query -data data.bin -sha512 -cert -no_nonce -out sha512.tsq
openssl ts -query -data data.bin -sha256 -no_nonce -out nocert.tsq
reply -queryfile sha384.tsq -out sha384.tsr
reply -queryfile sha512.tsq -out rejected.tsr
reply -queryfile nocert.tsq -token_out -out nocert.tok
reply -queryfile theirs.tsq -token_out -out token.der
openssl cms -sign -binary -nodetach -outform DER -in data.bin -signer tsa.pem -inkey tsa.key -out data.p7
)");
  }
  static void TearDownTestSuite() {
    delete pki_;
    pki_ = nullptr;
  }
  void SetUp() override {
    if (!ok_) GTEST_SKIP() << "openssl could not make the time-stamp fixtures";
  }
  static TimeStampRequest sha256_request() {
    const auto data = pki_->file("data.bin");
    auto request = build_timestamp_request(DigestAlgorithm::Sha256, digest_bytes(DigestAlgorithm::Sha256, data));
    EXPECT_TRUE(request);
    return *request;
  }
  // A token signed by the authority over content of our own making.
  static std::vector<std::uint8_t> token_over(const DerBytes& content) {
    test::write_file(pki_->path() / "tst.der", content);
    if (!pki_->step("openssl cms -sign -binary -nodetach -outform DER -econtent_type 1.2.840.113549.1.9.16.1.4 "
                    "-in tst.der -signer tsa.pem -inkey tsa.key -out crafted.der"))
      return {};
    return pki_->file("crafted.der");
  }
  static inline test::OpenSslPki* pki_ = nullptr;
  static inline bool ok_ = false;
};

TEST_F(TimeStamps, RequestMatchesOpenSslWithoutTheNull) {
  const auto request = sha256_request();
  EXPECT_FALSE(request.nonce);
  EXPECT_FALSE(request.policy);
  EXPECT_TRUE(request.certificate_request);
  auto ours = encode_timestamp_request(request);
  ASSERT_TRUE(ours) << error_of(ours);
  // openssl writes NULL parameters after the digest identifier.
  auto theirs = pki_->file("theirs.tsq");
  ASSERT_EQ(theirs.size(), 59u);
  ASSERT_EQ(theirs[20], 0x05);
  ASSERT_EQ(theirs[21], 0x00);
  theirs.erase(theirs.begin() + 20, theirs.begin() + 22);
  for (std::size_t at : {1, 6, 8}) theirs[at] -= 2;
  EXPECT_EQ(*ours, theirs);

  EXPECT_EQ(error_of(build_timestamp_request(DigestAlgorithm::Sha256, DerBytes(20, 0))),
            "malformed data: RFC 3161 imprint length does not match its digest algorithm");

  auto full = request;
  full.nonce = 0x80;
  full.policy = "1.2.3";
  auto encoded = encode_timestamp_request(full);
  ASSERT_TRUE(encoded);
  const auto tail = hex("06022a03 02020080 0101ff");
  EXPECT_TRUE(std::equal(tail.rbegin(), tail.rend(), encoded->rbegin()));
  full.policy = "1.x";
  EXPECT_FALSE(encode_timestamp_request(full));
}

TEST_F(TimeStamps, OpenSslAnswersOurRequest) {
  const auto request = sha256_request();
  test::write_file(pki_->path() / "ours.tsq", *encode_timestamp_request(request));
  ASSERT_TRUE(pki_->step(
      "openssl ts -reply -config ts.cnf -inkey tsa.key -signer tsa.pem -queryfile ours.tsq -out ours.tsr"));
  const auto response = pki_->file("ours.tsr");
  auto token = parse_timestamp_response(response, request);
  ASSERT_TRUE(token) << error_of(token);
  const auto text = pki_->output("openssl ts -reply -in ours.tsr -text");
  ASSERT_TRUE(text);
  EXPECT_EQ(token->generation_time, test::openssl_date(*text, "Time stamp")) << *text;
  EXPECT_NE(text->find("Policy OID: " + token->policy), std::string::npos) << *text;
  EXPECT_EQ(token->policy, "1.2.3.9.1");
  EXPECT_EQ(token->imprint_digest, request.message_imprint);
  EXPECT_EQ(token->imprint_digest_algorithm, DigestAlgorithm::Sha256);
  ASSERT_EQ(timestamp_token_certificates(token->token).size(), 1u);
  EXPECT_EQ(timestamp_token_signer(token->token)->der, pki_->file("tsa.der"));
  EXPECT_TRUE(timestamp_token_signer(token->token)->is_timestamping_certificate());

  // Granted with modifications is accepted too.
  auto modified = response;
  const auto granted = hex("3003020100");
  auto at = std::search(modified.begin(), modified.end(), granted.begin(), granted.end());
  ASSERT_NE(at, modified.end());
  at[4] = 1;
  EXPECT_TRUE(parse_timestamp_response(modified, request)) << error_of(parse_timestamp_response(modified, request));
  at[4] = 2;
  EXPECT_EQ(error_of(parse_timestamp_response(modified, request)),
            "malformed data: RFC 3161: TSA rejected the request (status 2)");

  auto other = request;
  other.message_imprint[0] ^= 1;
  EXPECT_EQ(error_of(parse_timestamp_response(response, other)),
            "malformed data: RFC 3161: message imprint does not match the requested digest");
}

TEST_F(TimeStamps, TokensAndTheirFaults) {
  const auto token_bytes = pki_->file("token.der");
  auto token = parse_timestamp_token(token_bytes);
  ASSERT_TRUE(token) << error_of(token);
  EXPECT_EQ(token->token, token_bytes);
  const auto text = pki_->output("openssl ts -reply -in token.der -token_in -text -token_out");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(fmt::format("Serial number: 0x{:02X}\n", token->serial.at(0))), std::string::npos) << *text;

  // The policy 1.2.3.9.1 becomes 1.2.3.9.2 inside the signed TSTInfo.
  auto altered = token_bytes;
  const auto policy = hex("06042a030901");
  auto at = std::search(altered.begin(), altered.end(), policy.begin(), policy.end());
  ASSERT_NE(at, altered.end());
  at[5] = 2;
  EXPECT_EQ(error_of(parse_timestamp_token(altered)),
            "malformed data: RFC 3161: token signed message digest does not match TSTInfo");

  const auto request = sha256_request();
  EXPECT_EQ(error_of(parse_timestamp_response(pki_->file("sha384.tsr"), request)),
            "malformed data: RFC 3161: message imprint does not match the requested digest");
  EXPECT_EQ(error_of(parse_timestamp_response(pki_->file("rejected.tsr"), request)),
            "malformed data: RFC 3161: TSA rejected the request (status 2)");
  EXPECT_EQ(error_of(parse_timestamp_token(pki_->file("nocert.tok"))),
            "malformed data: RFC 3161: TSA certificate is missing");
  EXPECT_EQ(error_of(parse_timestamp_token(pki_->file("data.p7"))),
            "malformed data: RFC 3161: token content is not TSTInfo");
  EXPECT_TRUE(timestamp_token_certificates(hex("3003020100")).empty());
}

TEST_F(TimeStamps, TstInfoShapes) {
  const auto version = der_integer(hex("01"));
  const auto policy = der_oid("1.2.3.4.1");
  const auto imprint = der_sequence({DerPart(der_algorithm_identifier("2.16.840.1.101.3.4.2.1")),
                                     DerPart(der_tlv(0x04, DerBytes(32, 7)))});
  const auto serial = der_integer(hex("00ff"));
  const auto time = encode_der_time({2026, 1, 2, 3, 4, 5});
  const auto seq = [](std::initializer_list<DerBytes> parts) {
    std::vector<DerPart> p(parts.begin(), parts.end());
    return der_sequence(std::span<const DerPart>(p));
  };
  struct Case {
    DerBytes content;
    const char* error;
  } cases[] = {
      {seq({version}), "malformed data: RFC 3161: TSTInfo has no policy"},
      {seq({version, policy}), "malformed data: RFC 3161: TSTInfo has no message imprint"},
      {seq({version, policy, seq({})}), "malformed data: RFC 3161: message imprint has no algorithm"},
      {seq({version, policy, seq({seq({})})}), "malformed data: RFC 3161: message imprint has no digest algorithm"},
      {seq({version, policy, seq({der_algorithm_identifier("1.2.840.113549.2.5"), der_tlv(0x04, DerBytes(16))})}),
       "malformed data: RFC 3161: unsupported imprint digest algorithm"},
      {seq({version, policy, seq({der_algorithm_identifier("2.16.840.1.101.3.4.2.1")})}),
       "malformed data: RFC 3161: message imprint has no digest"},
      {seq({version, policy, seq({der_algorithm_identifier("2.16.840.1.101.3.4.2.1"), der_null()})}),
       "malformed data: message imprint digest: expected tag 0x04, found 0x05"},
      {seq({version, policy, imprint}), "malformed data: RFC 3161: TSTInfo has no serial number"},
      {seq({version, policy, imprint, serial}), "malformed data: RFC 3161: TSTInfo has no generation time"},
      {der_tlv(0x31, {}), "malformed data: TSTInfo: expected tag 0x30, found 0x31"},
  };
  for (const auto& c : cases) {
    const auto bytes = token_over(c.content);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(error_of(parse_timestamp_token(bytes)), c.error);
  }
  auto ok = parse_timestamp_token(token_over(seq({version, policy, imprint, serial, time})));
  ASSERT_TRUE(ok) << error_of(ok);
  EXPECT_EQ(ok->serial, hex("ff"));
  EXPECT_EQ(ok->generation_time, (UtcDateTime{2026, 1, 2, 3, 4, 5}));
}

TEST(TimeStampLimits, SizesAndNesting) {
  const TimeStampRequest request;
  EXPECT_EQ(error_of(parse_timestamp_response({}, request)),
            "malformed data: RFC 3161: response is empty or exceeds the 4 MiB limit");
  EXPECT_EQ(error_of(parse_timestamp_response(DerBytes(4194305, 0x30), request)),
            "malformed data: RFC 3161: response is empty or exceeds the 4 MiB limit");
  EXPECT_EQ(error_of(parse_timestamp_token(DerBytes(2097153, 0x30))),
            "malformed data: RFC 3161: token is empty or exceeds the 2 MiB limit");
  // Half a million nested indefinite lengths, exactly 2 MiB.
  DerBytes nested;
  for (int i = 0; i < 524288; ++i) nested.insert(nested.end(), {0x30, 0x80});
  nested.resize(2097152, 0x00);
  EXPECT_EQ(error_of(parse_timestamp_token(nested)), "malformed data: BER elements nested too deeply");
  const std::uint8_t status_only[] = {0x30, 0x05, 0x30, 0x03, 0x02, 0x01, 0x00};
  EXPECT_EQ(error_of(parse_timestamp_response(status_only, request)),
            "malformed data: RFC 3161: granted response has no time-stamp token");
  EXPECT_EQ(error_of(parse_timestamp_response(hex("3000"), request)), "malformed data: RFC 3161: missing status");
  EXPECT_EQ(error_of(parse_timestamp_response(hex("30023000"), request)),
            "malformed data: RFC 3161: missing status value");
  EXPECT_EQ(error_of(parse_timestamp_response(hex("3000 00"), request)),
            "malformed data: trailing bytes after DER element");
}

TEST(SignerCertificates, FoundByKeyIdOrIssuerAndSerial) {
  SignedData sd;
  Certificate a, b, c;
  a.issuer.der = hex("3000");
  a.serial = hex("008f");
  b.issuer.der = hex("3000");
  b.serial = {};
  c.subject_key_id = hex("0102");
  sd.certificates = {a, b, c};
  sd.signer.sid = IssuerAndSerialNumber{hex("3000"), hex("8f")};
  EXPECT_EQ(find_signer_certificate(sd), &sd.certificates[0]);
  sd.signer.sid = IssuerAndSerialNumber{hex("3000"), {}};
  EXPECT_EQ(find_signer_certificate(sd), &sd.certificates[1]);
  sd.signer.sid = IssuerAndSerialNumber{hex("3000"), hex("00")};
  EXPECT_EQ(find_signer_certificate(sd), nullptr);
  sd.signer.sid = IssuerAndSerialNumber{hex("3001"), hex("8f")};
  EXPECT_EQ(find_signer_certificate(sd), nullptr);
  sd.signer.sid = SubjectKeyIdentifier{hex("0102")};
  EXPECT_EQ(find_signer_certificate(sd), &sd.certificates[2]);
  EXPECT_TRUE(sd.signer_certificate());
  sd.signer.sid = SubjectKeyIdentifier{hex("0103")};
  EXPECT_FALSE(sd.signer_certificate());
}

}  // namespace
}  // namespace quill::sign
