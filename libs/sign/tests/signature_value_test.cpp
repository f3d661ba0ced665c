#include "sign/signature_value.hpp"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <fmt/format.h>

#include "openssl_pki.hpp"
#include "sign/certificate.hpp"
#include "sign/der_writer.hpp"
#include "sign/ecdsa_signature.hpp"
#include "sign/oids.hpp"
#include "sign/wordings.hpp"
#include "test_util.hpp"

namespace quill::sign {
namespace {

using test::hex;

PublicKeyInfo read_spki(const std::vector<std::uint8_t>& der) {
  auto e = der_read_single(der, false);
  EXPECT_TRUE(e);
  auto k = parse_subject_public_key_info(*e);
  EXPECT_TRUE(k) << k.error().message();
  return *k;
}

struct Signed {
  std::string name;
  PublicKeyInfo key;
  SignatureScheme scheme;
  DigestAlgorithm digest;
  std::vector<std::uint8_t> signature;
  std::vector<std::uint8_t> compressed_key;  // EC keys only
  bool weak = false;
};

// Signature values made by the openssl command line, shared by the tests.
class SignatureValues : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!test::have_openssl()) return;
    dir_ = new test::TempDir;
    auto sh = [](const std::string& script) {
      test::write_text(dir_->path() / "s.sh", "set -e\n" + script);
      return test::run(dir_->path(), "bash s.sh").has_value();
    };
    test::write_text(dir_->path() / "data.bin", "the signed bytes of a test document\n");
    struct Rsa {
      const char* name;
      int bits;
    };
    for (Rsa r : {Rsa{"rsa1024", 1024}, Rsa{"rsa2047", 2047}, Rsa{"rsa2048", 2048}, Rsa{"rsa4096", 4096}}) {
      ASSERT_TRUE(sh(fmt::format("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:{0} -out {1}.key\n"
                                 "openssl pkey -in {1}.key -pubout -outform DER -out {1}.pub\n"
                                 "openssl dgst -sha256 -sign {1}.key -out {1}.sig data.bin\n",
                                 r.bits, r.name)));
      signed_.push_back({r.name, read_spki(test::read_file(dir_->path() / (std::string(r.name) + ".pub"))),
                         RsaPkcs1Scheme{}, DigestAlgorithm::Sha256,
                         test::read_file(dir_->path() / (std::string(r.name) + ".sig")), {}, r.bits < 2048});
    }
    ASSERT_TRUE(sh("openssl dgst -sha256 -sign rsa2048.key -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:32 "
                   "-sigopt rsa_mgf1_md:sha256 -out pss.sig data.bin\n"
                   "openssl dgst -sha384 -sign rsa2048.key -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:20 "
                   "-sigopt rsa_mgf1_md:sha1 -out pss2.sig data.bin\n"));
    signed_.push_back({"pss-salt32", signed_[2].key, RsaPssScheme{32, DigestAlgorithm::Sha256}, DigestAlgorithm::Sha256,
                       test::read_file(dir_->path() / "pss.sig"), {}, false});
    signed_.push_back({"pss-sha384-mgf1-sha1", signed_[2].key, RsaPssScheme{20, DigestAlgorithm::Sha1},
                       DigestAlgorithm::Sha384, test::read_file(dir_->path() / "pss2.sig"), {}, false});
    const char* curves[] = {"P-256", "P-384", "P-521", "brainpoolP256r1", "brainpoolP384r1", "brainpoolP512r1"};
    for (const char* curve : curves) {
      ASSERT_TRUE(sh(fmt::format("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:{0} -out {0}.key\n"
                                 "openssl pkey -in {0}.key -pubout -outform DER -out {0}.pub\n"
                                 "openssl ec -in {0}.key -pubout -conv_form compressed -outform DER -out {0}.cpub\n"
                                 "openssl dgst -sha256 -sign {0}.key -out {0}.sig data.bin\n",
                                 curve)));
      const auto c = read_spki(test::read_file(dir_->path() / (std::string(curve) + ".cpub")));
      signed_.push_back({curve, read_spki(test::read_file(dir_->path() / (std::string(curve) + ".pub"))),
                         EcdsaScheme{}, DigestAlgorithm::Sha256,
                         test::read_file(dir_->path() / (std::string(curve) + ".sig")), public_key_bits(c), false});
    }
    ASSERT_TRUE(sh("openssl genpkey -algorithm ED25519 -out ed.key\n"
                   "openssl pkey -in ed.key -pubout -outform DER -out ed.pub\n"
                   "openssl pkeyutl -sign -inkey ed.key -rawin -in data.bin -out ed.sig\n"));
    ed_key_ = new PublicKeyInfo(read_spki(test::read_file(dir_->path() / "ed.pub")));
    ed_sig_ = test::read_file(dir_->path() / "ed.sig");
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete ed_key_;
    dir_ = nullptr;
    ed_key_ = nullptr;
  }
  void SetUp() override {
    if (!dir_ || signed_.empty()) GTEST_SKIP() << "openssl not available";
  }
  static std::vector<std::uint8_t> data() { return test::read_file(dir_->path() / "data.bin"); }

  static inline test::TempDir* dir_ = nullptr;
  static inline std::vector<Signed> signed_;
  static inline PublicKeyInfo* ed_key_ = nullptr;
  static inline std::vector<std::uint8_t> ed_sig_;
};

TEST_F(SignatureValues, ValidAndNotValidAfterOneBitFlip) {
  const auto message = data();
  for (const auto& s : signed_) {
    const auto digest = digest_bytes(s.digest, message);
    Notes notes;
    auto ok = check_signature_value(s.key, s.scheme, s.digest, digest, s.signature, notes);
    ASSERT_TRUE(ok) << s.name << ": " << ok.error().message();
    EXPECT_TRUE(*ok) << s.name;
    EXPECT_EQ(notes, s.weak ? Notes{pdf::WEAK_RSA_KEY} : Notes{}) << s.name;

    auto flipped = s.signature;
    flipped[flipped.size() / 2] ^= 0x10;
    Notes after_flip;
    auto bad = check_signature_value(s.key, s.scheme, s.digest, digest, flipped, after_flip);
    ASSERT_TRUE(bad) << s.name;
    EXPECT_FALSE(*bad) << s.name;
    EXPECT_EQ(std::count(after_flip.begin(), after_flip.end(), pdf::WEAK_RSA_KEY), 0) << s.name;

    if (!s.compressed_key.empty()) {
      // The compressed key verifies like the uncompressed one (brainpoolP512r1 refuses it).
      PublicKeyInfo compressed = s.key;
      std::visit([&](auto& k) {
        if constexpr (requires { k.point; }) k.point = s.compressed_key;
      }, compressed);
      Notes n;
      auto c = check_signature_value(compressed, s.scheme, s.digest, digest, s.signature, n);
      if (s.name == "brainpoolP512r1") {
        ASSERT_FALSE(c);
        EXPECT_EQ(c.error().message(), "malformed data: brainpoolP512r1 key or signature");
      } else {
        ASSERT_TRUE(c) << s.name << ": " << c.error().message();
        EXPECT_TRUE(*c) << s.name;
      }
      // The raw r || s form validates with its note.
      Notes raw_notes;
      const std::size_t scalar = s.compressed_key.size() - 1;
      auto raw = read_ecdsa_signature(s.signature, scalar, raw_notes);
      ASSERT_TRUE(raw) << s.name;
      Notes n2;
      auto r = check_signature_value(s.key, s.scheme, s.digest, digest, *raw, n2);
      ASSERT_TRUE(r);
      EXPECT_TRUE(*r) << s.name;
      EXPECT_EQ(n2, Notes{pdf::ECDSA_RAW}) << s.name;
    }
  }
}

TEST_F(SignatureValues, RsaEdges) {
  const auto message = data();
  const auto digest = digest_bytes(DigestAlgorithm::Sha256, message);
  const Signed& s = signed_[2];  // RSA 2048
  Notes notes;
  // A leading zero added: read anyway with the length note.
  auto longer = s.signature;
  longer.insert(longer.begin(), 0);
  EXPECT_TRUE(*check_signature_value(s.key, s.scheme, s.digest, digest, longer, notes));
  EXPECT_EQ(notes, Notes{pdf::RSA_LENGTH_MISMATCH});
  // All zero, or equal to the modulus: not valid, no error.
  const std::vector<std::uint8_t> zero(256, 0);
  EXPECT_FALSE(*check_signature_value(s.key, s.scheme, s.digest, digest, zero, notes));
  const auto& n = std::get<RsaKey>(s.key).modulus;
  EXPECT_FALSE(*check_signature_value(s.key, s.scheme, s.digest, digest, n, notes));
  // The right key with an ECDSA scheme is not valid; PSS with the wrong salt is not valid.
  EXPECT_FALSE(*check_signature_value(s.key, EcdsaScheme{}, s.digest, digest, s.signature, notes));
  const Signed& pss = signed_[4];
  EXPECT_FALSE(*check_signature_value(pss.key, RsaPssScheme{20, DigestAlgorithm::Sha256}, pss.digest, digest,
                                      pss.signature, notes));
  // The digest is that of the signed data.
  auto other = digest;
  other[0] ^= 1;
  EXPECT_FALSE(*check_signature_value(s.key, s.scheme, s.digest, other, s.signature, notes));

  // Key validation.
  struct Case {
    std::vector<std::uint8_t> modulus, exponent;
    const char* error;
  };
  std::vector<std::uint8_t> huge(1025, 0xFF);
  huge[0] = 0x01;
  std::vector<std::uint8_t> max(1024, 0xFF);
  const Case cases[] = {
      {huge, hex("01 00 01"), "malformed data: RSA key: modulus too large"},
      {hex("FF FE"), hex("03"), "malformed data: RSA key: invalid modulus"},
      {hex("03"), hex("05"), "malformed data: RSA key: invalid modulus"},
      {hex("FF FF"), hex("01"), "malformed data: RSA key: public exponent too small"},
      {hex("FF FF FF FF FF FF FF FF FF FF FF"), hex("02 00 00 00 01"), "malformed data: RSA key: public exponent too large"},
      {hex("FF FF"), hex("04"), "malformed data: RSA key: invalid exponent"},
      {max, hex("01 00 01"), nullptr},  // 8192 bits are accepted
  };
  for (const auto& c : cases) {
    auto r = check_signature_value(RsaKey{c.modulus, c.exponent}, RsaPkcs1Scheme{}, DigestAlgorithm::Sha256, digest,
                                   hex("05"), notes);
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().message(), c.error);
    } else {
      ASSERT_TRUE(r);
      EXPECT_FALSE(*r);
    }
  }
  // Wrong scheme before key decoding: not valid even for an unusable key.
  EXPECT_FALSE(*check_signature_value(RsaKey{huge, hex("03")}, EcdsaScheme{}, DigestAlgorithm::Sha256, digest,
                                      hex("05"), notes));
}

TEST_F(SignatureValues, EcKeyEncodingsRefused) {
  const auto message = data();
  const auto digest = digest_bytes(DigestAlgorithm::Sha256, message);
  const Signed& s = signed_[6];  // P-256
  ASSERT_EQ(s.name, "P-256");
  auto point = std::get<P256Key>(s.key).point;
  Notes notes;
  // A hybrid point: OpenSSL would take it, the reader refuses it.
  auto hybrid = point;
  hybrid[0] = static_cast<std::uint8_t>(0x06 | (point.back() & 1));
  auto r = check_signature_value(P256Key{hybrid}, EcdsaScheme{}, s.digest, digest, s.signature, notes);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "malformed data: P-256 key");
  for (auto bad : {hex("00"), std::vector<std::uint8_t>(point.begin(), point.end() - 1), hex("04")}) {
    auto e = check_signature_value(P256Key{bad}, EcdsaScheme{}, s.digest, digest, s.signature, notes);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().message(), "malformed data: P-256 key");
  }
  // The compact form takes the smaller root of y.
  auto compact = s.compressed_key;
  compact[0] = 0x05;
  auto other = compact;
  Notes n;
  auto with_compact = check_signature_value(P256Key{compact}, EcdsaScheme{}, s.digest, digest, s.signature, n);
  ASSERT_TRUE(with_compact);
  // Exactly one of the two roots is the smaller; the key's own y may be either.
  std::vector<std::uint8_t> y(point.begin() + 33, point.end());
  std::vector<std::uint8_t> p = hex("ffffffff00000001000000000000000000000000ffffffffffffffffffffffff");
  bool y_is_smaller = true;
  {
    // compare y with p - y: y is smaller when y < p/2.
    std::vector<std::uint8_t> half = hex("7fffffff800000008000000000000000000000007fffffffffffffffffffffff");
    y_is_smaller = std::lexicographical_compare(y.begin(), y.end(), half.begin(), half.end());
  }
  EXPECT_EQ(*with_compact, y_is_smaller);
  // An Ed25519 key given to the digest entry, and an unsupported key.
  auto ed = check_signature_value(*ed_key_, Ed25519Scheme{}, s.digest, digest, ed_sig_, notes);
  EXPECT_EQ(ed.error().message(), "not supported: Ed25519 signs the message, not a digest");
  auto u = check_signature_value(UnsupportedKey{"public key algorithm 1.2.840.10040.4.1", {}}, EcdsaScheme{}, s.digest,
                                 digest, s.signature, notes);
  EXPECT_EQ(u.error().message(), "not supported: public key algorithm 1.2.840.10040.4.1");
}

TEST_F(SignatureValues, Ed25519) {
  const auto message = data();
  EXPECT_TRUE(*verify_ed25519_signature(*ed_key_, Ed25519Scheme{}, message, ed_sig_));
  auto flipped = ed_sig_;
  flipped[5] ^= 1;
  EXPECT_FALSE(*verify_ed25519_signature(*ed_key_, Ed25519Scheme{}, message, flipped));
  EXPECT_FALSE(*verify_ed25519_signature(*ed_key_, Ed25519Scheme{}, message,
                                         std::span(ed_sig_).first(63)));
  EXPECT_FALSE(*verify_ed25519_signature(*ed_key_, EcdsaScheme{}, message, ed_sig_));
  // S not below the group order.
  auto big_s = ed_sig_;
  std::fill(big_s.begin() + 32, big_s.end(), 0xFF);
  EXPECT_FALSE(*verify_ed25519_signature(*ed_key_, Ed25519Scheme{}, message, big_s));
  // The identity as key and R with S = 0: OpenSSL alone would accept it.
  std::vector<std::uint8_t> identity(32, 0);
  identity[0] = 1;
  std::vector<std::uint8_t> sig(64, 0);
  sig[0] = 1;
  auto id = verify_ed25519_signature(Ed25519Key{identity}, Ed25519Scheme{}, message, sig);
  ASSERT_TRUE(id);
  EXPECT_FALSE(*id);
  // y = p - 1 (order 2) is small order too; y >= p does not decode.
  auto order2 = hex("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
  EXPECT_FALSE(*verify_ed25519_signature(Ed25519Key{order2}, Ed25519Scheme{}, message, sig));
  auto not_canonical = hex("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
  auto e = verify_ed25519_signature(Ed25519Key{not_canonical}, Ed25519Scheme{}, message, sig);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().message(), "malformed data: Ed25519 key");
  EXPECT_EQ(verify_ed25519_signature(Ed25519Key{hex("01")}, Ed25519Scheme{}, message, sig).error().message(),
            "malformed data: Ed25519 key");
}

// The eight points of small order, derived here: y = 1 (identity), y = -1
// (order 2), y = 0 (order 4, both x), and the y with x^2 = -y^2 (order 8),
// which solve d*y^4 + 2*y^2 - 1 = 0. None is accepted as a key.
TEST(Ed25519SmallOrder, EveryTorsionPointIsRefused) {
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM *p = nullptr, *d = nullptr;
  BN_hex2bn(&p, "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed");
  BN_hex2bn(&d, "52036cee2b6ffe738cc740797779e89800700a4d4141d8ab75eb4dca135978a3");
  std::vector<BIGNUM*> ys;
  auto word = [&](unsigned long w) {
    BIGNUM* b = BN_new();
    BN_set_word(b, w);
    return b;
  };
  ys.push_back(word(1));
  BIGNUM* minus_one = BN_new();
  BN_sub(minus_one, p, BN_value_one());
  ys.push_back(minus_one);
  ys.push_back(word(0));
  // y^2 = (-1 +- sqrt(1 + d)) / d
  BIGNUM *t = BN_new(), *root = BN_new(), *inv_d = BN_new();
  BN_mod_add(t, d, BN_value_one(), p, ctx);
  ASSERT_TRUE(BN_mod_sqrt(root, t, p, ctx));
  BN_mod_inverse(inv_d, d, p, ctx);
  for (int sign : {1, -1}) {
    BIGNUM *y2 = BN_new(), *y = BN_new();
    if (sign > 0)
      BN_mod_sub(y2, root, BN_value_one(), p, ctx);
    else
      BN_mod_sub(y2, p, root, p, ctx), BN_mod_sub(y2, y2, BN_value_one(), p, ctx);
    BN_mod_mul(y2, y2, inv_d, p, ctx);
    if (BN_mod_sqrt(y, y2, p, ctx)) {
      ys.push_back(y);
      BIGNUM* neg = BN_new();
      BN_mod_sub(neg, p, y, p, ctx);
      ys.push_back(neg);
    } else {
      BN_free(y);
    }
    BN_free(y2);
  }
  std::vector<std::uint8_t> sig(64, 0);
  sig[0] = 1;  // R = identity, S = 0
  int points = 0;
  for (BIGNUM* y : ys) {
    for (bool x_sign : {false, true}) {
      std::vector<std::uint8_t> key(32);
      BN_bn2lebinpad(y, key.data(), 32);
      if (x_sign) key[31] |= 0x80;
      auto r = verify_ed25519_signature(Ed25519Key{key}, Ed25519Scheme{}, {}, sig);
      // x = 0 with the sign bit set is no encoding at all.
      if (!r) {
        EXPECT_EQ(r.error().message(), "malformed data: Ed25519 key");
        continue;
      }
      ++points;
      EXPECT_FALSE(*r);
    }
    BN_free(y);
  }
  EXPECT_EQ(points, 8);
  BN_free(t), BN_free(root), BN_free(inv_d), BN_free(p), BN_free(d);
  BN_CTX_free(ctx);
}

}  // namespace
}  // namespace quill::sign
