#include "crypt/rc4_key.hpp"

#include <gtest/gtest.h>

#include "crypt/security_handler.hpp"
#include "test_util.hpp"

namespace quill::crypt {
namespace {

using test::bytes;
using test::hex;

TEST(KeyLength, FromRevisionAndLength) {
  struct Case {
    std::int64_t r, length;
    std::size_t expected;
  };
  const Case cases[] = {
      {2, 128, 5}, {2, 0, 5},   {3, 40, 5},   {3, 128, 16}, {3, 56, 7},
      {3, 44, 5},  {3, 0, 5},   {3, -8, 5},   {4, 1000, 16}, {4, 127, 15},
  };
  for (const Case& c : cases) {
    EncryptionParameters p;
    p.r = c.r;
    p.length = c.length;
    EXPECT_EQ(key_length(p), c.expected) << c.r << " " << c.length;
  }
}

TEST(ComputeFileKey, KnownAnswers) {
  // qpdf's R2 and R3 files of sample.pdf ("u"), with the key qpdf reports.
  EncryptionParameters r2;
  r2.r = 2;
  r2.length = 40;
  r2.p = -4;
  r2.o = hex("853fee3f6550fc3bc212797eaed99cc9be53347583a738e25fdfb1242bf93366");
  EXPECT_EQ(compute_file_key(bytes("u"), r2, hex("da363c58a2c7397d1ffafc4882802eb8")),
            hex("4887ba7802"));
  EXPECT_EQ(compute_u(hex("4887ba7802"), 2, {}),
            hex("4907fd606acb0cce7ff20181539dc41d3291b44b1b4fd91c35bc0a0107befa3d"));

  const Bytes u3 = compute_u(hex("8ab9c57cc55f82eb123d267dff14b8e6"), 3,
                             hex("bb2c1c8599fe268780258221de13e40d"));
  ASSERT_EQ(u3.size(), 32u);
  EXPECT_EQ(Bytes(u3.begin(), u3.begin() + 16), hex("89cdc798355c48ad0608f3f32341c4aa"));
  EXPECT_EQ(Bytes(u3.begin() + 16, u3.end()), Bytes(16, 0));
}

TEST(CheckOwnerPassword, ReadsBackTheUserPassword) {
  struct Case {
    const char* what;
    const char* user;  // UTF-8
    Bytes expected;
  };
  const Case cases[] = {
      {"plain", "secret", bytes("secret")},
      {"empty", "", {}},
      {"32 bytes, no padding left", "0123456789abcdef0123456789abcdef",
       bytes("0123456789abcdef0123456789abcdef")},
      // Ends with the first two bytes of the padding string (28 BF): the
      // smallest i wins.
      {"ends like the padding", "x(\xC2\xBF", Bytes{'x', 0x28, 0xBF}},
  };
  for (Algorithm algorithm : {Algorithm::Rc4_40, Algorithm::Rc4_128, Algorithm::Aes128}) {
    for (const Case& c : cases) {
      EncryptionOptions options;
      options.user_password = c.user;
      options.owner_password = "owner";
      options.algorithm = algorithm;
      const Bytes id = hex("0011");
      const auto created = SecurityHandler::create(options, id);
      const auto match = check_owner_password(bytes("owner"), created.parameters(), id);
      ASSERT_TRUE(match.has_value()) << c.what;
      EXPECT_EQ(match->user_password, c.expected) << c.what;
      EXPECT_EQ(match->file_key, created.file_key()) << c.what;
      EXPECT_FALSE(check_owner_password(bytes("owner2"), created.parameters(), id).has_value());
    }
  }
}

}  // namespace
}  // namespace quill::crypt
