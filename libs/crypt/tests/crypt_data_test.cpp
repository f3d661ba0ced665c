#include "crypt/crypt_data.hpp"

#include <gtest/gtest.h>

#include "aes.hpp"
#include "crypt/rc4.hpp"
#include "test_util.hpp"

namespace quill::crypt {
namespace {

using test::bytes;
using test::hex;

TEST(ObjectKey, KnownAnswers) {
  // MD5 over the key, the low three bytes of the number, the generation and
  // (AESV2) "sAlT"; min(n + 5, 16) bytes.
  EXPECT_EQ(object_key(hex("0102030405"), CryptMethod::AesV2, 7, 0), hex("c56ef98308a4fccb5430"));
  const Bytes key16 = hex("000102030405060708090a0b0c0d0e0f");
  EXPECT_EQ(object_key(key16, CryptMethod::Rc4, 0x01020304, 0xFFFF),
            hex("9199a21bb4a23c9f84cb2f914360ee30"));
  // The fourth byte of the number plays no part.
  EXPECT_EQ(object_key(key16, CryptMethod::Rc4, 0x00020304, 0xFFFF),
            object_key(key16, CryptMethod::Rc4, 0x01020304, 0xFFFF));
  EXPECT_EQ(object_key(hex("0102030405"), CryptMethod::Rc4, 1, 0).size(), 10u);
  EXPECT_EQ(object_key(hex("0102030405060708"), CryptMethod::Rc4, 1, 0).size(), 13u);
  // AESV3 uses the file key itself.
  const Bytes key32(32, 0x42);
  EXPECT_EQ(object_key(key32, CryptMethod::AesV3, 9, 9), key32);
}

TEST(CryptData, AesKnownAnswers) {
  // A 5-byte file key gives a 10-byte AESV2 key, used as AES-128 with six
  // zero bytes appended; the IV is SHA-256(object key, number, generation,
  // plaintext).
  EXPECT_EQ(crypt_data(hex("0102030405"), CryptMethod::AesV2, 7, 0, bytes("sixteen byte msg"), true),
            hex("67e0e84672c0e231544ca1e2dab12c7279d96bde1424b7683b304e53f2a21ad72b7e54648e6de935"
                "34dfadeff772e13a"));
  Bytes key32;
  for (int i = 0; i < 32; ++i) key32.push_back(static_cast<std::uint8_t>(i));
  EXPECT_EQ(crypt_data(key32, CryptMethod::AesV3, 12, 3, bytes("hello"), true),
            hex("e9dc5b418f36c10e12519ea34e582790ee9b3c4b36b6dee5c31c5e7495ee9345"));
}

TEST(CryptData, AesRoundTripsAndSizes) {
  const Bytes key16 = hex("00112233445566778899aabbccddeeff");
  Bytes key32(32);
  for (int i = 0; i < 32; ++i) key32[i] = static_cast<std::uint8_t>(255 - i);
  for (CryptMethod method : {CryptMethod::AesV2, CryptMethod::AesV3}) {
    const Bytes& key = method == CryptMethod::AesV2 ? key16 : key32;
    for (std::size_t n = 0; n <= 40; ++n) {
      Bytes plain(n);
      for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<std::uint8_t>(i * 31 + n);
      const Bytes cipher = crypt_data(key, method, 5, 1, plain, true);
      // IV, then the plaintext with 1 to 16 bytes of padding.
      EXPECT_EQ(cipher.size(), 16 + (n / 16 + 1) * 16) << n;
      EXPECT_EQ(crypt_data(key, method, 5, 1, cipher, false), plain) << n;
      // Deterministic, and keyed to the object.
      EXPECT_EQ(crypt_data(key, method, 5, 1, plain, true), cipher);
      EXPECT_NE(crypt_data(key, method, 6, 1, plain, true), cipher);
    }
  }
}

TEST(CryptData, AesDecryptionIsLenient) {
  const Bytes file_key = hex("00112233445566778899aabbccddeeff");
  const Bytes key = object_key(file_key, CryptMethod::AesV2, 3, 0);
  const Bytes iv(16, 0x5A);
  auto encrypt_raw = [&](const Bytes& plain) {
    Bytes out = iv;
    const Bytes body = detail::aes_cbc(key, iv, plain, true);
    out.insert(out.end(), body.begin(), body.end());
    return out;
  };
  // n bytes 'x' followed by the tail.
  auto xs = [](std::size_t n, std::initializer_list<std::uint8_t> tail) {
    Bytes b(n, 'x');
    b.insert(b.end(), tail);
    return b;
  };
  struct Case {
    const char* what;
    Bytes plain;     // the decrypted block, before padding removal
    Bytes expected;  // the result
  };
  const Case cases[] = {
      {"one byte of padding", xs(15, {0x01}), xs(15, {})},
      {"a whole block of padding", Bytes(16, 0x10), {}},
      {"two bytes of padding after a data byte 02", xs(13, {0x02, 0x02, 0x02}), xs(13, {0x02})},
      {"last byte 0", xs(15, {0x00}), xs(15, {0x00})},
      {"last byte 17", xs(15, {0x11}), xs(15, {0x11})},
      {"inconsistent padding", xs(13, {0x03, 0x02, 0x03}), xs(13, {0x03, 0x02, 0x03})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(crypt_data(file_key, CryptMethod::AesV2, 3, 0, encrypt_raw(c.plain), false),
              c.expected)
        << c.what;
  }
  // Short data: nothing; the IV alone: nothing; a partial last block is
  // ignored.
  EXPECT_TRUE(crypt_data(file_key, CryptMethod::AesV2, 3, 0, Bytes(15, 1), false).empty());
  EXPECT_TRUE(crypt_data(file_key, CryptMethod::AesV2, 3, 0, Bytes(16, 1), false).empty());
  const Bytes cipher = crypt_data(file_key, CryptMethod::AesV2, 3, 0, bytes("partial"), true);
  Bytes longer = cipher;
  longer.insert(longer.end(), {1, 2, 3, 4, 5});
  EXPECT_EQ(crypt_data(file_key, CryptMethod::AesV2, 3, 0, longer, false), bytes("partial"));
}

TEST(CryptData, Rc4AndNone) {
  const Bytes file_key = hex("0102030405");
  const Bytes plain = bytes("some string bytes");
  const Bytes cipher = crypt_data(file_key, CryptMethod::Rc4, 10, 0, plain, true);
  EXPECT_EQ(cipher, rc4(object_key(file_key, CryptMethod::Rc4, 10, 0), plain));
  // The same call decrypts, whatever the flag says.
  EXPECT_EQ(crypt_data(file_key, CryptMethod::Rc4, 10, 0, cipher, false), plain);
  EXPECT_EQ(crypt_data(file_key, CryptMethod::Rc4, 10, 0, cipher, true), plain);
  EXPECT_EQ(crypt_data(file_key, CryptMethod::None, 10, 0, plain, true), plain);
  EXPECT_EQ(crypt_data(file_key, CryptMethod::None, 10, 0, plain, false), plain);
}

TEST(Rc4, KnownAnswers) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rc4(bytes(c.key), bytes(c.plain)), hex(c.cipher)) << c.key;
  }
  EXPECT_EQ(rc4({}, bytes("unchanged")), bytes("unchanged"));
  EXPECT_TRUE(rc4(bytes("Key"), {}).empty());
}

}  // namespace
}  // namespace quill::crypt
