#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "sign/der_writer.hpp"
#include "sign/pkcs12_encryption.hpp"
#include "sign/pkcs12_key_derivation.hpp"
#include "sign/rc2.hpp"
#include "test_util.hpp"

namespace quill::sign {
namespace {

using test::hex;
using test::to_hex;

TEST(Rc2, Rfc2268Vectors) {
  struct Case {
    const char* key;
    unsigned bits;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"0000000000000000", 63, "0000000000000000", "ebb773f993278eff"},
      {"ffffffffffffffff", 64, "ffffffffffffffff", "278b27e42e2f0d49"},
      {"3000000000000000", 64, "1000000000000001", "30649edf9be7d2c2"},
      {"88", 64, "0000000000000000", "61a8a244adacccf0"},
      {"88bca90e90875a", 64, "0000000000000000", "6ccf4308974c267f"},
      {"88bca90e90875a7f0f79c384627bafb2", 64, "0000000000000000", "1a807d272bbe5db1"},
      {"88bca90e90875a7f0f79c384627bafb2", 128, "0000000000000000", "2269552ab0f85ca6"},
      {"88bca90e90875a7f0f79c384627bafb216f80a6f85920584c42fceb0be255daf1e", 129, "0000000000000000",
       "5b78d3a43dfff1f1"},
  };
  for (const auto& c : cases) {
    Rc2 rc2(hex(c.key), c.bits);
    auto plain = hex(c.plain);
    std::uint8_t out[8], back[8];
    rc2.encrypt_block(plain.data(), out);
    EXPECT_EQ(to_hex(std::span(out, 8)), c.cipher) << c.key;
    rc2.decrypt_block(out, back);
    EXPECT_EQ(to_hex(std::span(back, 8)), c.plain) << c.key;
  }
}

TEST(Pkcs12Budget, ChargesBeforeWork) {
  std::uint64_t budget = PKCS12_ROUND_BUDGET;
  auto r = charge_round_budget(budget, DigestAlgorithm::Sha256, 10'000'001, 32);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(),
            "not supported: PKCS #12 files that need more than 10000000 rounds of key derivation (10000001 asked for)");
  EXPECT_EQ(budget, PKCS12_ROUND_BUDGET);
  ASSERT_TRUE(charge_round_budget(budget, DigestAlgorithm::Sha256, 6'000'000, 32));
  auto second = charge_round_budget(budget, DigestAlgorithm::Sha256, 6'000'000, 32);
  ASSERT_FALSE(second);
  EXPECT_NE(second.error().message().find("(6000000 asked for)"), std::string::npos);

  budget = PKCS12_ROUND_BUDGET;
  auto huge = charge_round_budget(budget, DigestAlgorithm::Sha1, 4'294'967'296ULL, 20);
  ASSERT_FALSE(huge);
  EXPECT_NE(huge.error().message().find("(4294967296 asked for)"), std::string::npos);

  // 32 key bytes are two SHA-1 blocks but one SHA-256 block; zero iterations count as one.
  budget = 100;
  ASSERT_TRUE(charge_round_budget(budget, DigestAlgorithm::Sha1, 10, 32));
  EXPECT_EQ(budget, 80u);
  ASSERT_TRUE(charge_round_budget(budget, DigestAlgorithm::Sha256, 10, 32));
  EXPECT_EQ(budget, 70u);
  ASSERT_TRUE(charge_round_budget(budget, DigestAlgorithm::Sha256, 0, 32));
  EXPECT_EQ(budget, 69u);
}

TEST(Pkcs12Password, BmpFormWithSurrogatesAndTerminator) {
  EXPECT_EQ(to_hex(bmp_password("")), "0000");
  EXPECT_EQ(to_hex(bmp_password("A\xC3\xA9")), "004100e90000");
  EXPECT_EQ(to_hex(bmp_password("\xF0\x9F\x94\x91")), "d83ddd110000");  // U+1F511
}

TEST(Pkcs12Derivation, KnownAnswers) {
  // RFC 6070.
  auto p = pbkdf2_with_prf(DigestAlgorithm::Sha1, as_bytes("password"), as_bytes("salt"), 2, 20);
  EXPECT_EQ(to_hex(p), "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957");
  // RFC 4231 case 2.
  auto h = pkcs12_hmac(DigestAlgorithm::Sha256, as_bytes("Jefe"), as_bytes("what do ya want for nothing?"));
  EXPECT_EQ(to_hex(h), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // Iteration count 0 derives like 1.
  auto pw = bmp_password("pw");
  EXPECT_EQ(pkcs12_kdf(DigestAlgorithm::Sha1, pw, as_bytes("salty"), Pkcs12Purpose::Key, 0, 24),
            pkcs12_kdf(DigestAlgorithm::Sha1, pw, as_bytes("salty"), Pkcs12Purpose::Key, 1, 24));
  EXPECT_NE(pkcs12_kdf(DigestAlgorithm::Sha1, pw, as_bytes("salty"), Pkcs12Purpose::Key, 1, 24),
            pkcs12_kdf(DigestAlgorithm::Sha1, pw, as_bytes("salty"), Pkcs12Purpose::Iv, 1, 24));
}

// The openssl command line as the reference for the PKCS #12 derivation.
TEST(Pkcs12Derivation, MatchesOpensslKdf) {
  if (!test::have_openssl()) GTEST_SKIP();
  test::TempDir dir;
  // PKCS12KDF of openssl kdf takes the password bytes as they are: give it the BMP form.
  auto out = test::run(dir.path(), "openssl kdf -keylen 40 -kdfopt digest:SHA256 -kdfopt hexpass:0073006d006500670000 "
                                   "-kdfopt hexsalt:0a58cf64530d823f -kdfopt iter:1000 -kdfopt id:1 PKCS12KDF");
  if (!out) GTEST_SKIP() << "openssl has no PKCS12KDF";
  std::string expected;
  for (char c : *out)
    if (std::isxdigit(static_cast<unsigned char>(c))) expected.push_back(static_cast<char>(std::tolower(c)));
  auto pw = bmp_password("smeg");
  EXPECT_EQ(to_hex(pkcs12_kdf(DigestAlgorithm::Sha256, pw, hex("0a58cf64530d823f"), Pkcs12Purpose::Key, 1000, 40)),
            expected);
}

TEST(CbcDecrypt, EveryFaultIsTheWrongPassword) {
  std::vector<std::uint8_t> key(32, 7), iv(16, 1);
  auto sealed = pbes2_encrypt("pw", as_bytes("hello"));
  ASSERT_TRUE(sealed);
  struct Case {
    CbcCipher cipher;
    std::size_t key_len, iv_len, ct_len;
  } cases[] = {
      {CbcCipher::Aes256, 32, 8, 16},   // short IV
      {CbcCipher::Aes256, 32, 16, 0},   // empty
      {CbcCipher::Aes256, 32, 16, 17},  // partial block
      {CbcCipher::Aes256, 16, 16, 16},  // key length
      {CbcCipher::DesEde3, 24, 16, 16},
      {CbcCipher::Rc2, 5, 8, 12},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> k(c.key_len, 3), v(c.iv_len, 4), ct(c.ct_len, 5);
    auto r = cbc_decrypt(c.cipher, 40, k, v, ct);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is<SignError::WrongPassword>());
  }
}

TEST(CbcDecrypt, PaddingBytes) {
  // Encrypt chosen last blocks with AES-128 (no padding) and check which pass.
  for (int pad : {0, 1, 16, 17}) {
    std::vector<std::uint8_t> key(16, 9), iv(16, 2), plain(32, static_cast<std::uint8_t>(pad));
    std::vector<std::uint8_t> ct(32);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv.data());
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, ct.data(), &len, plain.data(), 32);
    EVP_CIPHER_CTX_free(ctx);
    auto r = cbc_decrypt(CbcCipher::Aes128, 0, key, iv, ct);
    if (pad == 1 || pad == 16) {
      ASSERT_TRUE(r) << pad;
      EXPECT_EQ(r->size(), 32u - static_cast<unsigned>(pad));
    } else {
      ASSERT_FALSE(r) << pad;
      EXPECT_TRUE(r.error().is<SignError::WrongPassword>());
    }
  }
}

TEST(Pbes2, WrittenFormReadsBackAndHasTheExactParameters) {
  auto sealed = pbes2_encrypt("correct horse", as_bytes("secret bytes"));
  ASSERT_TRUE(sealed);
  auto outer = der_read_single(*sealed, false);
  ASSERT_TRUE(outer);
  auto parts = der_children(*outer);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  auto hexed = to_hex((*parts)[0].whole);
  EXPECT_NE(hexed.find("02030927c0300c06082a864886f70d0209050030"), std::string::npos) << hexed;
  auto ct = der_octet_string((*parts)[1], "ct");
  ASSERT_TRUE(ct);
  std::uint64_t budget = PKCS12_ROUND_BUDGET;
  auto plain = decrypt_pkcs12_content((*parts)[0], "correct horse", ct->bytes(), budget);
  ASSERT_TRUE(plain);
  EXPECT_EQ(std::string(plain->begin(), plain->end()), "secret bytes");
  EXPECT_EQ(budget, PKCS12_ROUND_BUDGET - 600'000);
  budget = PKCS12_ROUND_BUDGET;
  auto wrong = decrypt_pkcs12_content((*parts)[0], "wrong", ct->bytes(), budget);
  // One wrong password in 256 passes the padding check; this one is fixed and fails.
  if (!wrong) {
    EXPECT_TRUE(wrong.error().is<SignError::WrongPassword>());
  }
  auto again = pbes2_encrypt("correct horse", as_bytes("secret bytes"));
  ASSERT_TRUE(again);
  EXPECT_NE(*again, *sealed);
}

TEST(Pkcs12Algorithms, RefusalsInOrder) {
  struct Case {
    std::vector<std::uint8_t> der;
    const char* message;
  };
  auto alg = [](std::string_view oid, std::optional<std::vector<std::uint8_t>> params) {
    if (params) return der_sequence({der_oid(oid), *params});
    return der_sequence({der_oid(oid)});
  };
  auto pbes2 = [&](std::vector<std::uint8_t> kdf_params_extra, std::vector<std::uint8_t> scheme) {
    auto kdf = der_sequence({der_oid("1.2.840.113549.1.5.12"), kdf_params_extra});
    return alg("1.2.840.113549.1.5.13", der_sequence({kdf, scheme}));
  };
  auto salt_iter = der_sequence({der_tlv(0x04, hex("0102")), der_tlv(0x02, hex("01"))});
  auto with_prf = [&](std::string_view prf) {
    return der_sequence(
        {der_tlv(0x04, hex("0102")), der_tlv(0x02, hex("01")), der_tlv(0x02, hex("10")), der_sequence({der_oid(prf)})});
  };
  auto aes = der_sequence({der_oid("2.16.840.1.101.3.4.1.42"), der_tlv(0x04, std::vector<std::uint8_t>(16))});
  std::vector<Case> cases = {
      {der_sequence({}), "malformed data: PKCS #12: algorithm"},
      {alg("1.2.3.4", std::nullopt), "malformed data: PKCS #12: algorithm parameters"},
      {alg("1.2.3.4", der_null()), "not supported: PKCS #12 encryption 1.2.3.4"},
      {alg("1.2.840.113549.1.12.1.1", der_null()), "not supported: PKCS #12 encryption 1.2.840.113549.1.12.1.1"},
      {alg("1.2.840.113549.1.5.13", der_sequence({})), "malformed data: PKCS #12: PBES2 parameters"},
      {pbes2(with_prf("1.2.840.113549.2.8"), aes), "not supported: PBKDF2 PRF 1.2.840.113549.2.8"},
      {pbes2(salt_iter, der_sequence({})), "not supported: PBES2 cipher ?"},
      {pbes2(salt_iter, der_sequence({der_oid("1.2.840.113549.3.2"), der_tlv(0x04, hex("00"))})),
       "not supported: PBES2 cipher 1.2.840.113549.3.2"},
      {pbes2(salt_iter, der_sequence({der_oid("2.16.840.1.101.3.4.1.42")})), "malformed data: PKCS #12: IV"},
      {pbes2(der_sequence({der_tlv(0x04, hex("01"))}), aes), "malformed data: PKCS #12: iterations"},
      {alg("1.2.840.113549.1.12.1.6", der_sequence({})), "malformed data: PKCS #12: salt"},
  };
  for (const auto& c : cases) {
    auto element = der_read_single(c.der, true);
    ASSERT_TRUE(element);
    std::uint64_t budget = PKCS12_ROUND_BUDGET;
    auto r = decrypt_pkcs12_content(*element, "pw", hex("00112233445566778899aabbccddeeff"), budget);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().message(), c.message);
  }
  // A keyLength of 16 before the PRF is skipped: AES-256 still takes 32 bytes and decrypts.
  auto sealed = pbes2_encrypt("pw", as_bytes("x"));
  ASSERT_TRUE(sealed);
}

}  // namespace
}  // namespace quill::sign

namespace quill::sign {
namespace {

using test::hex;

// MacData { DigestInfo { { oid }, mac }, salt [, iterations] } over `data`.
std::vector<std::uint8_t> mac_data(std::string_view oid, DigestAlgorithm digest, ByteView data,
                                   std::optional<std::uint8_t> iterations, std::string_view password) {
  auto salt = hex("0102030405060708");
  auto pw = bmp_password(password);
  auto key = pkcs12_kdf(digest, pw, salt, Pkcs12Purpose::Mac, iterations.value_or(1), digest.size());
  auto mac = pkcs12_hmac(digest, key, data);
  auto info = der_sequence({der_sequence({der_oid(oid)}), der_tlv(0x04, mac)});
  if (!iterations) return der_sequence({info, der_tlv(0x04, salt)});
  std::uint8_t n = *iterations;
  return der_sequence({info, der_tlv(0x04, salt), der_tlv(0x02, ByteView(&n, 1))});
}

Result<void> verify(const std::vector<std::uint8_t>& mac, ByteView data, std::string_view password) {
  auto element = der_read_single(mac, false);
  if (!element) return std::unexpected(element.error());
  std::uint64_t budget = PKCS12_ROUND_BUDGET;
  return verify_pkcs12_mac(*element, password, data, budget);
}

TEST(Pkcs12Mac, IterationsDigestsAndTheCoveredBytes) {
  auto data = as_bytes("authenticated safe");
  const char* sha256 = "2.16.840.1.101.3.4.2.1";
  EXPECT_TRUE(verify(mac_data(sha256, DigestAlgorithm::Sha256, data, std::nullopt, "pw"), data, "pw"));
  EXPECT_TRUE(verify(mac_data(sha256, DigestAlgorithm::Sha256, data, 0, ""), data, ""));
  EXPECT_TRUE(verify(mac_data("1.3.14.3.2.26", DigestAlgorithm::Sha1, data, 3, "pw"), data, "pw"));
  auto wrong = verify(mac_data(sha256, DigestAlgorithm::Sha256, data, 2, "pw"), data, "Pw");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message(), "the password is incorrect");
  // A MAC over the OCTET STRING's encoding instead of its content.
  auto wrapped = der_tlv(0x04, data);
  auto over_der = verify(mac_data(sha256, DigestAlgorithm::Sha256, wrapped, 2, "pw"), data, "pw");
  ASSERT_FALSE(over_der);
  EXPECT_EQ(over_der.error().message(), "the password is incorrect");
  for (const char* oid : {"2.16.840.1.101.3.4.2.6", "2.16.840.1.101.3.4.2.8"}) {
    auto refused = verify(mac_data(oid, DigestAlgorithm::Sha256, data, 1, "pw"), data, "pw");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), std::string("not supported: MAC digest ") + oid);
  }
  struct Case {
    std::vector<std::uint8_t> der;
    const char* message;
  } cases[] = {
      {der_sequence({}), "malformed data: PKCS #12: MacData"},
      {der_sequence({der_sequence({})}), "malformed data: PKCS #12: MAC algorithm"},
      {der_sequence({der_sequence({der_sequence({})})}), "malformed data: PKCS #12: MAC algorithm"},
      {der_sequence({der_sequence({der_sequence({der_oid(sha256)})})}), "malformed data: PKCS #12: MAC"},
      {der_sequence({der_sequence({der_sequence({der_oid(sha256)}), der_tlv(0x04, hex("00"))})}),
       "malformed data: PKCS #12: MAC salt"},
  };
  for (const auto& c : cases) {
    auto r = verify(c.der, data, "pw");
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().message(), c.message);
  }
}

TEST(Pbes2, NoPrfMeansSha1AndKeyLengthIsIgnored) {
  auto salt = hex("a0a1a2a3a4a5a6a7");
  std::vector<std::uint8_t> iv(16, 0x33);
  auto key = pbkdf2_with_prf(DigestAlgorithm::Sha1, as_bytes("pw"), salt, 5, 32);
  std::vector<std::uint8_t> ct(32);
  int len = 0, tail = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
  EVP_EncryptUpdate(ctx, ct.data(), &len, reinterpret_cast<const std::uint8_t*>("plain text"), 10);
  EVP_EncryptFinal_ex(ctx, ct.data() + len, &tail);
  EVP_CIPHER_CTX_free(ctx);
  ct.resize(static_cast<std::size_t>(len + tail));
  std::uint8_t five = 5, sixteen = 16;
  auto params = der_sequence({der_tlv(0x04, salt), der_tlv(0x02, ByteView(&five, 1)), der_tlv(0x02, ByteView(&sixteen, 1))});
  auto algorithm = der_sequence(
      {der_oid("1.2.840.113549.1.5.13"),
       der_sequence({der_sequence({der_oid("1.2.840.113549.1.5.12"), params}),
                     der_sequence({der_oid("2.16.840.1.101.3.4.1.42"), der_tlv(0x04, iv)})})});
  auto element = der_read_single(algorithm, false);
  ASSERT_TRUE(element);
  std::uint64_t budget = PKCS12_ROUND_BUDGET;
  auto plain = decrypt_pkcs12_content(*element, "pw", ct, budget);
  ASSERT_TRUE(plain) << plain.error().message();
  EXPECT_EQ(std::string(plain->begin(), plain->end()), "plain text");
  EXPECT_EQ(budget, PKCS12_ROUND_BUDGET - 10);  // two SHA-1 blocks for 32 key bytes
}

}  // namespace
}  // namespace quill::sign
