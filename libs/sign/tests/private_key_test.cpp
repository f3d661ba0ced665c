#include <gtest/gtest.h>

#include "sign/der_writer.hpp"
#include "sign/private_key.hpp"
#include "test_util.hpp"

namespace quill::sign {
namespace {

using test::hex;
using test::to_hex;

// A PKCS #8 EC key by hand: curve in the algorithm or in [0], optional [1].
std::vector<std::uint8_t> ec_pkcs8(std::string_view scalar_hex, bool curve_in_algorithm, bool curve_in_ec,
                                   std::optional<std::vector<std::uint8_t>> public_point = std::nullopt,
                                   std::string_view curve = "1.2.840.10045.3.1.7") {
  std::uint8_t one = 1, zero = 0;
  std::vector<DerBytes> ec_parts{der_tlv(0x02, ByteView(&one, 1)), der_tlv(0x04, hex(scalar_hex))};
  if (curve_in_ec) ec_parts.push_back(der_tlv(0xA0, der_oid(curve)));
  if (public_point) ec_parts.push_back(der_tlv(0xA1, der_bit_string(*public_point)));
  std::vector<DerPart> ec_views(ec_parts.begin(), ec_parts.end());
  auto ec = der_sequence(std::span<const DerPart>(ec_views));
  auto algorithm = curve_in_algorithm ? der_sequence({der_oid("1.2.840.10045.2.1"), der_oid(curve)})
                                      : der_sequence({der_oid("1.2.840.10045.2.1")});
  return der_sequence({der_tlv(0x02, ByteView(&zero, 1)), algorithm, der_tlv(0x04, ec)});
}

constexpr std::string_view RFC6979_P256 = "C9AFA9D845BA75166B5C215767B1D6934E50C3DB36E89B127B8A622B120F6721";

TEST(PrivateKey, EcCurveFromTheAlgorithmOrTheKey) {
  auto a = read_private_key(ec_pkcs8(RFC6979_P256, true, false));
  ASSERT_TRUE(a) << a.error().message();
  ASSERT_TRUE(std::holds_alternative<P256Key>(a->public_key));
  // RFC 6979 A.2.5 public key Ux.
  EXPECT_EQ(to_hex(std::get<P256Key>(a->public_key).point).substr(0, 66),
            "0460fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6");
  auto b = read_private_key(ec_pkcs8(RFC6979_P256, false, true, std::vector<std::uint8_t>(65, 4)));
  ASSERT_TRUE(b) << b.error().message();
  EXPECT_EQ(b->public_key, a->public_key);  // a wrong [1] is ignored
  auto c = read_private_key(ec_pkcs8(RFC6979_P256, false, false));
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().message(), "malformed data: EC curve");
  auto p521 = read_private_key(ec_pkcs8(RFC6979_P256, true, false, std::nullopt, "1.3.132.0.35"));
  ASSERT_FALSE(p521);
  EXPECT_EQ(p521.error().message(), "not supported: elliptic curve 1.3.132.0.35");
  // Short scalars of 24 octets or more are left-padded; shorter ones refused.
  EXPECT_TRUE(read_private_key(ec_pkcs8(RFC6979_P256.substr(16), true, false)));
  auto short_scalar = read_private_key(ec_pkcs8(RFC6979_P256.substr(18), true, false));
  ASSERT_FALSE(short_scalar);
  EXPECT_EQ(short_scalar.error().message(), "malformed data: P-256 key");
  auto zero = read_private_key(ec_pkcs8(std::string(64, '0'), true, false));
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error().message(), "malformed data: P-256 key");
}

TEST(PrivateKey, Rfc6979Vectors) {
  auto key = read_private_key(ec_pkcs8(RFC6979_P256, true, false));
  ASSERT_TRUE(key);
  auto sample = sign_with_private_key(*key, DigestAlgorithm::Sha256, as_bytes("sample"));
  ASSERT_TRUE(sample);
  auto expected = der_sequence({der_integer(hex("EFD48B2AACB6A8FD1140DD9CD45E81D69D2C877B56AAF991C34D0EA84EAF3716")),
                                der_integer(hex("F7CB1C942D657C41D436C7A1B6E29F65F3E900DBB9AFF4064DC4AB2F843ACDA8"))});
  EXPECT_EQ(to_hex(*sample), to_hex(expected));
  auto test = sign_with_private_key(*key, DigestAlgorithm::Sha256, as_bytes("test"));
  ASSERT_TRUE(test);
  auto expected_test =
      der_sequence({der_integer(hex("F1ABB023518351CD71D881567B1EA663ED3EFCF6C5132B354F28D3B0B7D38367")),
                    der_integer(hex("019F4113742A2B14BD25926B49C649155F267E60D3814B4C0CC84250E46F0083"))});
  EXPECT_EQ(to_hex(*test), to_hex(expected_test));
  EXPECT_EQ(*sign_with_private_key(*key, DigestAlgorithm::Sha256, as_bytes("test")), *test);
  auto sha1 = sign_with_private_key(*key, DigestAlgorithm::Sha1, as_bytes("x"));
  ASSERT_FALSE(sha1);
  EXPECT_EQ(sha1.error().message(), "not supported: SHA-1 for new signatures");
}

TEST(PrivateKey, Rfc6979P384Vector) {
  auto key = read_private_key(ec_pkcs8("6B9D3DAD2E1B8C1C05B19875B6659F4DE23C3B667BF297BA9AA47740787137D896D5724E4C70A825"
                                       "F872C9EA60D2EDF5",
                                       true, false, std::nullopt, "1.3.132.0.34"));
  ASSERT_TRUE(key) << key.error().message();
  EXPECT_EQ(to_hex(std::get<P384Key>(key->public_key).point).substr(2, 96),
            "ec3a4e415b4e19a4568618029f427fa5da9a8bc4ae92e02e06aae5286b300c64def8f0ea9055866064a254515480bc13");
  auto sample = sign_with_private_key(*key, DigestAlgorithm::Sha384, as_bytes("sample"));
  ASSERT_TRUE(sample);
  auto expected = der_sequence(
      {der_integer(hex("94EDBB92A5ECB8AAD4736E56C691916B3F88140666CE9FA73D64C4EA95AD133C81A648152E44ACF96E36DD1E80FABE46")),
       der_integer(hex("99EF4AEB15F178CEA1FE40DB2603138F130E740A19624526203B6351D0A3A94FA329C145786E679E7B82C71A38628AC8"))});
  EXPECT_EQ(to_hex(*sample), to_hex(expected));
  auto test = sign_with_private_key(*key, DigestAlgorithm::Sha384, as_bytes("test"));
  ASSERT_TRUE(test);
  auto expected_test = der_sequence(
      {der_integer(hex("8203B63D3C853E8D77227FB377BCF7B7B772E97892A80F36AB775D509D7A5FEB0542A7F0812998DA8F1DD3CA3CF023DB")),
       der_integer(hex("DDD0760448D42D8A43AF45AF836FCE4DE8BE06B485E9B61B827C2F13173923E06A739F040649A667BF3B828246BAA5A5"))});
  EXPECT_EQ(to_hex(*test), to_hex(expected_test));
}

class OpensslKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::have_openssl()) GTEST_SKIP();
  }
  std::vector<std::uint8_t> make(const std::string& command) {
    // genpkey writes the traditional form as DER; PKCS #8 comes from pkcs8 -topk8.
    auto out = test::run(dir.path(), command + " -out k.pem 2>/dev/null && openssl pkcs8 -topk8 -nocrypt -in k.pem "
                                               "-outform DER -out k.der");
    EXPECT_TRUE(out) << command;
    return test::read_file(dir.path() / "k.der");
  }
  test::TempDir dir;
};

TEST_F(OpensslKeys, RefusalsOfOtherKeys) {
  auto small = read_private_key(make("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024"));
  ASSERT_FALSE(small);
  EXPECT_EQ(small.error().message(), "malformed data: RSA private key: TooSmall");
  auto ed = read_private_key(make("openssl genpkey -algorithm ED25519"));
  ASSERT_FALSE(ed);
  EXPECT_EQ(ed.error().message(), "not supported: private key algorithm 1.3.101.112");
  auto p521 = read_private_key(make("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-521"));
  ASSERT_FALSE(p521);
  EXPECT_EQ(p521.error().message(), "not supported: elliptic curve 1.3.132.0.35");
  auto gen = generate_rsa_key(1024);
  ASSERT_FALSE(gen);
  EXPECT_EQ(gen.error().message(), "not supported: 1024-bit RSA keys");
}

TEST_F(OpensslKeys, RsaSignatureEqualsOpenssl) {
  auto der = make("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048");
  auto key = read_private_key(der);
  ASSERT_TRUE(key) << key.error().message();
  EXPECT_EQ(std::vector<std::uint8_t>(key->pkcs8_der.view().begin(), key->pkcs8_der.view().end()), der);
  test::write_text(dir.path() / "msg", "the message");
  auto theirs = test::run(dir.path(), "openssl dgst -sha256 -keyform DER -sign k.der -out sig msg");
  ASSERT_TRUE(theirs);
  auto ours = sign_with_private_key(*key, DigestAlgorithm::Sha256, as_bytes("the message"));
  ASSERT_TRUE(ours);
  EXPECT_EQ(*ours, test::read_file(dir.path() / "sig"));
  // A PKCS #1 key inside PKCS #8 with the key algorithm's public values read.
  ASSERT_TRUE(std::holds_alternative<RsaKey>(key->public_key));
  EXPECT_EQ(rsa_modulus_bits(std::get<RsaKey>(key->public_key).modulus), 2048u);
}

TEST_F(OpensslKeys, EcdsaSignaturesVerifyWithOpenssl) {
  for (const char* curve : {"P-256", "P-384"}) {
    auto der = make(std::string("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:") + curve);
    auto key = read_private_key(der);
    ASSERT_TRUE(key) << key.error().message();
    for (auto digest : {DigestAlgorithm::Sha256, DigestAlgorithm::Sha384, DigestAlgorithm::Sha512}) {
      auto sig = sign_with_private_key(*key, digest, as_bytes("data to sign"));
      ASSERT_TRUE(sig);
      EXPECT_EQ(*sig, *sign_with_private_key(*key, digest, as_bytes("data to sign")));
      test::write_file(dir.path() / "sig", *sig);
      test::write_text(dir.path() / "msg", "data to sign");
      std::string name = std::string(DigestAlgorithm(digest).name());
      name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
      auto ok = test::run(dir.path(), "openssl pkey -inform DER -in k.der -pubout -out pub.pem && openssl dgst -" +
                                          name + " -verify pub.pem -signature sig msg");
      EXPECT_TRUE(ok) << curve << " " << name;
    }
  }
}

TEST(PrivateKeyGeneration, NewKeysReadBackAndSign) {
  auto ec = generate_ec_key();
  ASSERT_TRUE(ec) << ec.error().message();
  auto again = read_private_key(ec->pkcs8_der.view());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->public_key, ec->public_key);
  auto rsa = generate_key_for_type("rsa2048");
  ASSERT_TRUE(rsa) << rsa.error().message();
  EXPECT_EQ(rsa_modulus_bits(std::get<RsaKey>(rsa->public_key).modulus), 2048u);
  auto sig = sign_with_private_key(*rsa, DigestAlgorithm::Sha384, as_bytes("abc"));
  ASSERT_TRUE(sig);
  EXPECT_EQ(sig->size(), 256u);
}

}  // namespace
}  // namespace quill::sign
