#include <gtest/gtest.h>

#include "sign/base64.hpp"
#include "sign/der_writer.hpp"
#include "sign/digital_id_file.hpp"
#include "test_util.hpp"

namespace quill::sign {
namespace {

using test::to_hex;

// Keys, certificates and PKCS #12 files made with the openssl command line.
class DigitalIdFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!test::have_openssl()) return;
    dir_ = new test::TempDir();
    ok_ = run(R"(
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -subj /CN=Root -days 30 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.pem -subj /CN=Other -days 30 2>/dev/null
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out rsa.key 2>/dev/null
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out p256.key
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384 -out p384.key
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-521 -out p521.key
for k in rsa p256 p384 p521; do
  openssl req -new -key $k.key -subj "/CN=$k signer" -out $k.csr
  openssl x509 -req -in $k.csr -CA ca.pem -CAkey ca.key -set_serial 5 -days 30 -out $k.pem 2>/dev/null
  openssl pkey -in $k.key -pubout -outform DER -out $k.pub.der
  openssl x509 -in $k.pem -outform DER -out $k.der
done
cat ca.pem other.pem > chain.pem
)");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!ok_) GTEST_SKIP() << "openssl not available";
  }
  static bool run(const std::string& script) {
    test::write_text(dir_->path() / "step.sh", "set -e\n" + script);
    return test::run(dir_->path(), "bash step.sh").has_value();
  }
  static std::vector<std::uint8_t> file(const std::string& name) { return test::read_file(dir_->path() / name); }
  // openssl pkcs12 -export of `key` with the chain, named "My ID".
  static std::vector<std::uint8_t> export_p12(const std::string& key, const std::string& options,
                                              const std::string& password = "pw") {
    EXPECT_TRUE(run("openssl pkcs12 -export -inkey " + key + ".key -in " + key +
                    ".pem -certfile chain.pem -name 'My ID' -passout pass:" + password + " " + options +
                    " -out out.p12"))
        << key << " " << options;
    return file("out.p12");
  }

  static inline test::TempDir* dir_ = nullptr;
  static inline bool ok_ = false;
};

TEST_F(DigitalIdFiles, OpensslProfilesReadBack) {
  const char* profiles[] = {"", "-legacy", "-nomac -keypbe NONE -certpbe NONE", "-macalg sha512",
                            "-certpbe AES-128-CBC"};
  for (const char* key : {"rsa", "p256", "p384"}) {
    for (const char* profile : profiles) {
      auto bytes = export_p12(key, profile);
      auto id = read_digital_id_file(bytes, "pw");
      ASSERT_TRUE(id) << key << " " << profile << ": " << id.error().message();
      EXPECT_EQ(id->certificate.der, file(std::string(key) + ".der"));
      EXPECT_EQ(encode_subject_public_key_info(id->private_key.public_key), file(std::string(key) + ".pub.der"));
      ASSERT_EQ(id->chain.size(), 2u);
      EXPECT_EQ(name_display(id->chain[0].subject), "Root");
      EXPECT_EQ(name_display(id->chain[1].subject), "Other");
      EXPECT_EQ(id->friendly_name, "My ID");
      auto wrong = read_digital_id_file(bytes, "not it");
      if (std::string(profile).find("NONE") == std::string::npos) {
        ASSERT_FALSE(wrong) << profile;
        EXPECT_EQ(wrong.error().message(), "the password is incorrect");
      }
    }
  }
}

TEST_F(DigitalIdFiles, TextFormsReadLikeDer) {
  auto der = export_p12("p256", "");
  std::string body;
  std::string b64 = base64_encode_lines(der, 64);
  for (std::size_t pos = 0; pos < b64.size();) {
    auto nl = b64.find('\n', pos);
    body += b64.substr(pos, nl - pos) + "\r\n";
    pos = nl + 1;
  }
  const std::string forms[] = {
      "\r\n  -----BEGIN PKCS12-----\r\n" + body + "-----END X-----\r\n\n",
      "-----BEGIN CERTIFICATE-----\n" + body + "-----END CERTIFICATE-----",
      body,
      "  " + b64,
  };
  for (const auto& form : forms) {
    auto id = read_digital_id_file(as_bytes(form), "pw");
    ASSERT_TRUE(id) << form.substr(0, 40) << ": " << id.error().message();
    EXPECT_EQ(id->certificate.der, file("p256.der"));
  }
  std::vector<std::uint8_t> padded{' ', '\n'};
  padded.insert(padded.end(), der.begin(), der.end());
  padded.push_back('\n');
  EXPECT_TRUE(read_digital_id_file(padded, "pw"));
}

TEST_F(DigitalIdFiles, Refusals) {
  struct Case {
    std::string input;
    const char* message;
  } cases[] = {
      {"", "malformed data: PKCS #12: not a PKCS #12 file: truncated DER"},
      {" \n\t", "malformed data: PKCS #12: not a PKCS #12 file: truncated DER"},
      {"0AAA", "malformed data: PKCS #12: not a PKCS #12 file: DER element runs past the end"},
      {"-----BEGIN X----- -----END X-----\nMIIB\n", "malformed data: PKCS #12: PEM file has no END marker"},
      {"-----BEGIN X-----\n  \n-----END X-----", "malformed data: PKCS #12: PEM file has an empty body"},
      {"-----BEGINX-----\nMIIB\n-----END X-----", "malformed data: PKCS #12: PEM file has no BEGIN marker"},
      {"-----BEGIN X-----\n\xFF\n-----END X-----", "malformed data: PKCS #12: PEM file is not valid text"},
      {"MIIB=", "malformed data: PKCS #12: base64: length is not a multiple of four"},
      {"MIF=", "malformed data: PKCS #12: base64: non-zero trailing bits"},
  };
  // A byte-order mark makes text read as DER.
  auto bom = read_digital_id_file(as_bytes("\xEF\xBB\xBFMIIB"), "pw");
  ASSERT_FALSE(bom);
  EXPECT_TRUE(bom.error().message().starts_with("malformed data: PKCS #12: not a PKCS #12 file: "));
  for (const auto& c : cases) {
    auto r = read_digital_id_file(as_bytes(c.input), "pw");
    ASSERT_FALSE(r) << c.input;
    EXPECT_EQ(r.error().message(), c.message) << c.input;
  }
}

TEST_F(DigitalIdFiles, BudgetsAndUnsupportedKeys) {
  auto slow = export_p12("rsa", "-iter 10000001");
  auto r = read_digital_id_file(slow, "pw");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(),
            "not supported: PKCS #12 files that need more than 10000000 rounds of key derivation (10000001 asked for)");
  auto p521 = read_digital_id_file(export_p12("p521", ""), "pw");
  ASSERT_FALSE(p521);
  EXPECT_EQ(p521.error().message(), "not supported: elliptic curve 1.3.132.0.35");
}

TEST_F(DigitalIdFiles, KeyWithoutCertificateAndMismatch) {
  ASSERT_TRUE(run("openssl pkcs12 -export -nocerts -inkey rsa.key -passout pass:pw -out nocert.p12"));
  auto r = read_digital_id_file(file("nocert.p12"), "pw");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "malformed data: PKCS #12: no certificate for the private key");
  ASSERT_TRUE(run("openssl pkcs12 -export -nokeys -in rsa.pem -passout pass:pw -out nokey.p12"));
  auto k = read_digital_id_file(file("nokey.p12"), "pw");
  ASSERT_FALSE(k);
  EXPECT_EQ(k.error().message(), "malformed data: PKCS #12: no private key");
  // Without a MAC, a wrong password is caught by the decryption.
  auto nomac = export_p12("rsa", "-nomac");
  for (const char* pw : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
    auto w = read_digital_id_file(nomac, pw);
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error().message(), "the password is incorrect") << pw;
  }
}

TEST(DigitalIdStructure, AuthSafeRefusals) {
  std::uint8_t three = 3;
  auto version = der_tlv(0x02, ByteView(&three, 1));
  struct Case {
    std::vector<std::uint8_t> der;
    const char* message;
  } cases[] = {
      {der_sequence({version}), "malformed data: PKCS #12: authSafe"},
      {der_sequence({version, der_sequence({der_oid("1.2.840.113549.1.7.2"), der_tlv(0xA0, der_null())})}),
       "not supported: public-key protected PKCS #12 files"},
      {der_sequence({version, der_sequence({})}), "not supported: public-key protected PKCS #12 files"},
      {der_sequence({version, der_sequence({der_oid("1.2.840.113549.1.7.1")})}),
       "malformed data: PKCS #12: authSafe content"},
      // An enveloped-data ContentInfo is passed over; nothing else holds a key.
      {der_sequence({version, der_sequence({der_oid("1.2.840.113549.1.7.1"),
                                            der_tlv(0xA0, der_tlv(0x04, der_sequence({der_sequence(
                                                                          {der_oid("1.2.840.113549.1.7.3"),
                                                                           der_tlv(0xA0, der_null())})})))})}),
       "malformed data: PKCS #12: no private key"},
      {der_sequence({version, der_sequence({der_oid("1.2.840.113549.1.7.1"),
                                            der_tlv(0xA0, der_tlv(0x04, der_sequence({der_sequence({})})))})}),
       "malformed data: PKCS #12: ContentInfo"},
  };
  for (const auto& c : cases) {
    auto r = read_digital_id_file(c.der, "pw");
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().message(), c.message);
  }
}

// An openssl "-nomac -keypbe NONE -certpbe NONE" file whose last byte (the
// end of a random local key id) is 0x0A: binary DER may end in bytes that
// look like white space, and trimming them as text cuts the file short.
TEST(DigitalIdStructure, DerEndingInWhiteSpaceByte) {
  const auto der = test::read_file(std::filesystem::path(QUILL_TEST_DATA) / "pkcs12" / "p256_ends_in_line_feed.p12");
  ASSERT_FALSE(der.empty());
  ASSERT_EQ(der.back(), 0x0A);
  auto padded = der;
  for (std::uint8_t c : {' ', '\r', '\n', '\t'}) padded.push_back(c);
  padded.insert(padded.begin(), {'\n', ' '});
  for (const auto& input : {der, padded}) {
    auto id = read_digital_id_file(input, "pw");
    ASSERT_TRUE(id) << input.size() << ": " << id.error().message();
    EXPECT_EQ(name_display(id->certificate.subject), "T");
    EXPECT_EQ(id->certificate.public_key, id->private_key.public_key);
    EXPECT_EQ(id->friendly_name, "My ID");
  }
  // White space after the bytes does not stand in for a missing last byte.
  auto short_by_one = std::vector<std::uint8_t>(der.begin(), der.end() - 2);
  short_by_one.push_back('\n');
  auto r = read_digital_id_file(short_by_one, "pw");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "malformed data: PKCS #12: not a PKCS #12 file: DER element runs past the end");
  // Anything but white space after the element is still refused.
  auto trailing = der;
  trailing.push_back('x');
  auto t = read_digital_id_file(trailing, "pw");
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error().message(), "malformed data: PKCS #12: not a PKCS #12 file: trailing bytes after DER element");
}

// A PFX without MAC whose one SafeContents holds `bags` in the clear.
std::vector<std::uint8_t> plain_pfx(const std::vector<std::vector<std::uint8_t>>& bags) {
  std::vector<DerPart> views(bags.begin(), bags.end());
  auto safe = der_sequence(std::span<const DerPart>(views));
  auto auth = der_sequence({der_sequence({der_oid("1.2.840.113549.1.7.1"), der_tlv(0xA0, der_tlv(0x04, safe))})});
  std::uint8_t three = 3;
  return der_sequence({der_tlv(0x02, ByteView(&three, 1)),
                       der_sequence({der_oid("1.2.840.113549.1.7.1"), der_tlv(0xA0, der_tlv(0x04, auth))})});
}

std::vector<std::uint8_t> attributes(std::optional<std::string> id, std::optional<std::string> name) {
  std::vector<DerBytes> parts;
  if (id) parts.push_back(der_attribute("1.2.840.113549.1.9.21", der_tlv(0x04, as_bytes(*id))));
  if (name) parts.push_back(der_attribute("1.2.840.113549.1.9.20", der_tlv(0x0C, as_bytes(*name))));
  std::vector<DerPart> views(parts.begin(), parts.end());
  return der_set_of(std::span<const DerPart>(views));
}

std::vector<std::uint8_t> key_bag(ByteView pkcs8, std::optional<std::string> id, std::optional<std::string> name = {}) {
  return der_sequence({der_oid("1.2.840.113549.1.12.10.1.1"), der_tlv(0xA0, pkcs8), attributes(id, name)});
}

TEST_F(DigitalIdFiles, BagSelectionRules) {
  ASSERT_TRUE(run("for k in rsa p256; do openssl pkcs8 -topk8 -nocrypt -in $k.key -outform DER -out $k.p8; done"));
  auto rsa_key = file("rsa.p8"), p256_key = file("p256.p8");
  auto rsa_cert = file("rsa.der"), p256_cert = file("p256.der");
  auto bag = [](ByteView cert, std::optional<std::string> id, std::optional<std::string> name = {}) {
    auto attrs = attributes(id, name);
    return encode_cert_bag(cert, ByteView(attrs));
  };
  // Two keys: the first wins; the second key's certificate stays in the chain.
  auto two = read_digital_id_file(plain_pfx({key_bag(p256_key, std::nullopt), key_bag(rsa_key, std::nullopt),
                                             bag(rsa_cert, std::nullopt), bag(p256_cert, std::nullopt, "From cert")}),
                                  "");
  ASSERT_TRUE(two) << two.error().message();
  EXPECT_EQ(two->certificate.der, p256_cert);
  ASSERT_EQ(two->chain.size(), 1u);
  EXPECT_EQ(two->chain[0].der, rsa_cert);
  EXPECT_EQ(two->friendly_name, "From cert");
  // A local key id that matches nothing falls back to the public key.
  auto fallback = read_digital_id_file(plain_pfx({key_bag(rsa_key, "k1", "Key name"), bag(rsa_cert, "zz")}), "");
  ASSERT_TRUE(fallback) << fallback.error().message();
  EXPECT_EQ(fallback->friendly_name, "Key name");
  // A local key id naming another key's certificate is refused, even with the right one later.
  auto mismatch = read_digital_id_file(plain_pfx({key_bag(rsa_key, "k1"), bag(p256_cert, "k1"), bag(rsa_cert, "k2")}), "");
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error().message(), "malformed data: PKCS #12: the certificate does not match the private key");
  // The key's certificate twice: the first is chosen and the second stays in the chain; bad certificates are dropped.
  std::vector<std::uint8_t> junk{0x30, 0x03, 0x02, 0x01, 0x01};
  auto twice = read_digital_id_file(plain_pfx({bag(junk, std::nullopt), key_bag(rsa_key, std::nullopt),
                                               bag(rsa_cert, std::nullopt), bag(rsa_cert, std::nullopt)}),
                                    "");
  ASSERT_TRUE(twice);
  ASSERT_EQ(twice->chain.size(), 1u);
  EXPECT_EQ(twice->chain[0].der, rsa_cert);
  auto only_junk = read_digital_id_file(plain_pfx({key_bag(rsa_key, std::nullopt), bag(junk, std::nullopt)}), "");
  ASSERT_FALSE(only_junk);
  EXPECT_EQ(only_junk.error().message(), "malformed data: PKCS #12: no certificate for the private key");
}

TEST(CertBag, EncodesWithAndWithoutAttributes) {
  std::vector<std::uint8_t> cert{0x30, 0x00};
  EXPECT_EQ(to_hex(encode_cert_bag(cert, std::nullopt)),
            "3023060b2a864886f70d010c0a0103a0143012060a2a864886f70d01091601a00404023000");
}

}  // namespace
}  // namespace quill::sign
