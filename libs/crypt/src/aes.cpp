#include "aes.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <memory>

namespace quill::crypt::detail {
namespace {

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

void require(int ok) {
  if (ok != 1) std::abort();
}

}  // namespace

Bytes aes_cbc(ByteView key, ByteView iv, ByteView data, bool encrypt) {
  std::array<std::uint8_t, 32> key_bytes{};
  const EVP_CIPHER* cipher;
  if (key.size() >= 32) {
    std::copy_n(key.begin(), 32, key_bytes.begin());
    cipher = EVP_aes_256_cbc();
  } else {
    std::copy_n(key.begin(), std::min<std::size_t>(key.size(), 16), key_bytes.begin());
    cipher = EVP_aes_128_cbc();
  }
  std::array<std::uint8_t, AES_BLOCK> iv_bytes{};
  std::copy_n(iv.begin(), std::min(iv.size(), AES_BLOCK), iv_bytes.begin());

  const std::size_t whole = data.size() - data.size() % AES_BLOCK;
  Bytes out(whole);
  if (whole == 0) return out;

  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) std::abort();
  require(EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key_bytes.data(), iv_bytes.data(),
                            encrypt ? 1 : 0));
  require(EVP_CIPHER_CTX_set_padding(ctx.get(), 0));
  // EVP takes int lengths; feed very large bodies in pieces (CBC state carries
  // over between updates).
  constexpr std::size_t chunk = std::size_t{1} << 30;
  std::size_t done = 0;
  while (done < whole) {
    const std::size_t n = std::min(chunk, whole - done);
    int written = 0;
    require(EVP_CipherUpdate(ctx.get(), out.data() + done, &written, data.data() + done,
                             static_cast<int>(n)));
    done += static_cast<std::size_t>(written);
    if (static_cast<std::size_t>(written) != n) std::abort();
  }
  int tail = 0;
  require(EVP_CipherFinal_ex(ctx.get(), out.data() + done, &tail));
  return out;
}

}  // namespace quill::crypt::detail
