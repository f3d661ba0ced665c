#include "crypt/crypt_data.hpp"

#include <algorithm>
#include <array>

#include "aes.hpp"
#include "crypt/rc4.hpp"
#include "digest.hpp"

namespace quill::crypt {
namespace {

constexpr std::array<std::uint8_t, 4> AES_SALT = {'s', 'A', 'l', 'T'};

std::array<std::uint8_t, 4> le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

std::array<std::uint8_t, 2> le16(std::uint16_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

Bytes aes_encrypt(ByteView key, std::uint32_t object_number, std::uint16_t generation,
                  ByteView plain) {
  const auto number = le32(object_number);
  const auto gen = le16(generation);
  // A deterministic IV keeps saved files byte-identical for equal input.
  Bytes iv = detail::digest(detail::DigestKind::Sha256, {key, number, gen, plain});
  iv.resize(detail::AES_BLOCK);

  // PKCS#7: always 1 to 16 bytes.
  const std::size_t pad = detail::AES_BLOCK - plain.size() % detail::AES_BLOCK;
  Bytes padded(plain.begin(), plain.end());
  padded.insert(padded.end(), pad, static_cast<std::uint8_t>(pad));

  Bytes out = iv;
  const Bytes body = detail::aes_cbc(key, iv, padded, true);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes aes_decrypt(ByteView key, ByteView data) {
  if (data.size() < detail::AES_BLOCK) return {};
  Bytes out = detail::aes_cbc(key, data.first(detail::AES_BLOCK),
                              data.subspan(detail::AES_BLOCK), false);
  // Lenient: strip the padding only when it is well formed.
  if (!out.empty()) {
    const std::uint8_t d = out.back();
    if (d >= 1 && d <= detail::AES_BLOCK && d <= out.size() &&
        std::all_of(out.end() - d, out.end(), [d](std::uint8_t b) { return b == d; })) {
      out.resize(out.size() - d);
    }
  }
  return out;
}

}  // namespace

Bytes object_key(ByteView file_key, CryptMethod method, std::uint32_t object_number,
                 std::uint16_t generation) {
  if (method == CryptMethod::AesV3) return Bytes(file_key.begin(), file_key.end());
  const auto number = le32(object_number);
  const auto gen = le16(generation);
  const ByteView number3 = ByteView(number).first(3);
  Bytes key = method == CryptMethod::AesV2
                  ? detail::digest(detail::DigestKind::Md5, {file_key, number3, gen, AES_SALT})
                  : detail::digest(detail::DigestKind::Md5, {file_key, number3, gen});
  key.resize(std::min<std::size_t>(file_key.size() + 5, 16));
  return key;
}

Bytes crypt_data(ByteView file_key, CryptMethod method, std::uint32_t object_number,
                 std::uint16_t generation, ByteView data, bool encrypt) {
  switch (method) {
    case CryptMethod::None:
      return Bytes(data.begin(), data.end());
    case CryptMethod::Rc4:
      return rc4(object_key(file_key, method, object_number, generation), data);
    case CryptMethod::AesV2:
    case CryptMethod::AesV3: {
      const Bytes key = object_key(file_key, method, object_number, generation);
      return encrypt ? aes_encrypt(key, object_number, generation, data)
                     : aes_decrypt(key, data);
    }
  }
  return Bytes(data.begin(), data.end());
}

}  // namespace quill::crypt
