#include "crypt/aes256_key.hpp"

#include <gtest/gtest.h>

#include "test_util.hpp"

namespace quill::crypt {
namespace {

using test::bytes;
using test::hex;

TEST(HashR6, RevisionFiveIsSha256) {
  Bytes udata;
  for (int i = 0; i < 48; ++i) udata.push_back(static_cast<std::uint8_t>(i));
  EXPECT_EQ(hash_r6(bytes("pass"), bytes("saltsalt"), udata, 5),
            hex("3dfeb36648a86a90e47f59f613cbab6d37c458ceadc98ac19e31a2ad5ede7a59"));
}

TEST(HashR6, QpdfValidationHashes) {
  // /U and /O of qpdf's R5 and R6 files (user "u", owner "o"): bytes 0-31
  // are the hash of the password with the validation salt at bytes 32-39;
  // the owner hash also covers the 48 bytes of /U.
  struct Case {
    std::int64_t r;
    const char* u;
    const char* o;
  };
  const Case cases[] = {
      {5,
       "11f55917c9e7ac0dfc23e9ca86d9f7d858aaf584c908533e5ef1db18dd4f720273d766e8b29bf42a13411787"
       "f8ad3370",
       "d727e6588efa61f487625044aff2e6791f38d661b8cb3dfa6b6199dd363fab8e790874588f5966b06958ec13"
       "065d87e4"},
      {6,
       "cd59d28b369387064eb3fa9456669f85ff74d1cfed6e6202acdfbdcb0fac3fb569aaab693bdb79dbb41ff824"
       "93e758cb",
       "324262be931313a5f42fc191f5ecde0edb478761aea4635dd18c3fa8dea47c583de7919662a3668432c66c2b"
       "3348dd95"},
  };
  for (const Case& c : cases) {
    const Bytes u = hex(c.u);
    const Bytes o = hex(c.o);
    const ByteView uv = u;
    const ByteView ov = o;
    EXPECT_EQ(hash_r6(bytes("u"), uv.subspan(32, 8), {}, c.r), Bytes(u.begin(), u.begin() + 32));
    EXPECT_EQ(hash_r6(bytes("o"), ov.subspan(32, 8), u, c.r), Bytes(o.begin(), o.begin() + 32));
    EXPECT_NE(hash_r6(bytes("x"), uv.subspan(32, 8), {}, c.r), Bytes(u.begin(), u.begin() + 32));
  }
}

TEST(HashR6, AlwaysThirtyTwoBytes) {
  // Whatever digest the last round used (SHA-256, -384 or -512).
  for (int i = 0; i < 8; ++i) {
    const Bytes password(static_cast<std::size_t>(i * 17), static_cast<std::uint8_t>('a' + i));
    EXPECT_EQ(hash_r6(password, bytes("12345678"), {}, 6).size(), 32u);
  }
}

}  // namespace
}  // namespace quill::crypt
