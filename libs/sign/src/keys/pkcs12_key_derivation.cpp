#include "sign/pkcs12_key_derivation.hpp"

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdlib>
#include <limits>

#include "cos/utf8.hpp"

namespace quill::sign {

namespace {

const EVP_MD* evp_md(DigestAlgorithm d) {
  switch (d.id()) {
    case DigestAlgorithm::Sha1: return EVP_sha1();
    case DigestAlgorithm::Sha224: return EVP_sha224();
    case DigestAlgorithm::Sha256: return EVP_sha256();
    case DigestAlgorithm::Sha384: return EVP_sha384();
    case DigestAlgorithm::Sha512: return EVP_sha512();
    default: std::abort();  // callers check is_pkcs12_digest first
  }
}

std::size_t block_bytes(DigestAlgorithm d) {
  return d == DigestAlgorithm::Sha384 || d == DigestAlgorithm::Sha512 ? 128 : 64;
}

struct CtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// The salt or password repeated to the smallest multiple of v that holds it.
void append_stretched(std::vector<std::uint8_t>& out, ByteView in, std::size_t v) {
  if (in.empty()) return;
  std::size_t n = v * ((in.size() + v - 1) / v);
  for (std::size_t i = 0; i < n; ++i) out.push_back(in[i % in.size()]);
}

}  // namespace

bool is_pkcs12_digest(DigestAlgorithm digest) {
  switch (digest.id()) {
    case DigestAlgorithm::Sha1:
    case DigestAlgorithm::Sha224:
    case DigestAlgorithm::Sha256:
    case DigestAlgorithm::Sha384:
    case DigestAlgorithm::Sha512: return true;
    default: return false;
  }
}

void cleanse(std::vector<std::uint8_t>& secret) {
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}
void cleanse(std::string& secret) {
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

Result<std::uint32_t> charge_round_budget(std::uint64_t& budget, DigestAlgorithm digest, std::uint64_t iterations,
                                          std::size_t length) {
  std::uint64_t h = digest.size();
  std::uint64_t blocks = length == 0 ? 1 : (length + h - 1) / h;
  std::uint64_t per = iterations == 0 ? 1 : iterations;
  std::uint64_t rounds = per > std::numeric_limits<std::uint64_t>::max() / blocks
                             ? std::numeric_limits<std::uint64_t>::max()
                             : per * blocks;
  if (iterations > std::numeric_limits<std::uint32_t>::max() || budget < rounds)
    return unsupported(fmt::format("PKCS #12 files that need more than {} rounds of key derivation ({} asked for)",
                                   PKCS12_ROUND_BUDGET, iterations));
  budget -= rounds;
  return static_cast<std::uint32_t>(iterations);
}

std::vector<std::uint8_t> bmp_password(std::string_view password) {
  std::vector<std::uint8_t> out;
  out.reserve(password.size() * 2 + 2);
  auto unit = [&](std::uint32_t u) {
    out.push_back(static_cast<std::uint8_t>(u >> 8));
    out.push_back(static_cast<std::uint8_t>(u));
  };
  // Lossy UTF-8 reading: a password that is not valid UTF-8 cannot come
  // from a text field, and U+FFFD keeps the derivation defined.
  std::size_t i = 0;
  while (i < password.size()) {
    std::uint32_t cp = cos::utf8::next(password, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 | (cp >> 10));
      unit(0xDC00 | (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

std::vector<std::uint8_t> pkcs12_kdf(DigestAlgorithm digest, ByteView password, ByteView salt, Pkcs12Purpose id,
                                     std::uint32_t iterations, std::size_t length) {
  const EVP_MD* md = evp_md(digest);
  const std::size_t u = digest.size();
  const std::size_t v = block_bytes(digest);
  std::vector<std::uint8_t> d(v, static_cast<std::uint8_t>(id));
  std::vector<std::uint8_t> i_buf;
  append_stretched(i_buf, salt, v);
  append_stretched(i_buf, password, v);
  std::vector<std::uint8_t> out;
  out.reserve(length + u);
  std::vector<std::uint8_t> a(u), b(v);
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx) std::abort();
  const std::uint32_t rounds = iterations == 0 ? 1 : iterations;
  while (out.size() < length) {
    if (EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 || EVP_DigestUpdate(ctx.get(), d.data(), d.size()) != 1 ||
        (!i_buf.empty() && EVP_DigestUpdate(ctx.get(), i_buf.data(), i_buf.size()) != 1) ||
        EVP_DigestFinal_ex(ctx.get(), a.data(), nullptr) != 1)
      std::abort();
    for (std::uint32_t r = 1; r < rounds; ++r)
      if (EVP_Digest(a.data(), u, a.data(), nullptr, md, nullptr) != 1) std::abort();
    out.insert(out.end(), a.begin(), a.end());
    if (out.size() >= length) break;
    for (std::size_t k = 0; k < v; ++k) b[k] = a[k % u];
    for (std::size_t block = 0; block < i_buf.size(); block += v) {
      unsigned carry = 1;
      for (std::size_t k = v; k-- > 0;) {
        unsigned sum = i_buf[block + k] + b[k] + carry;
        i_buf[block + k] = static_cast<std::uint8_t>(sum);
        carry = sum >> 8;
      }
    }
  }
  out.resize(length);
  cleanse(i_buf);
  cleanse(a);
  cleanse(b);
  return out;
}

std::vector<std::uint8_t> pbkdf2_with_prf(DigestAlgorithm prf, ByteView password, ByteView salt,
                                          std::uint32_t iterations, std::size_t length) {
  std::vector<std::uint8_t> out(length);
  static const char empty = 0;
  if (PKCS5_PBKDF2_HMAC(password.empty() ? &empty : reinterpret_cast<const char*>(password.data()),
                        static_cast<int>(password.size()), salt.empty() ? reinterpret_cast<const unsigned char*>(&empty) : salt.data(),
                        static_cast<int>(salt.size()), iterations == 0 ? 1 : static_cast<int>(std::min<std::uint32_t>(iterations, 0x7FFFFFFF)),
                        evp_md(prf), static_cast<int>(length), out.data()) != 1)
    std::abort();
  return out;
}

std::vector<std::uint8_t> pkcs12_hmac(DigestAlgorithm digest, ByteView key, ByteView data) {
  std::vector<std::uint8_t> out(EVP_MAX_MD_SIZE);
  unsigned len = 0;
  static const unsigned char empty = 0;
  if (!HMAC(evp_md(digest), key.empty() ? &empty : key.data(), static_cast<int>(key.size()),
            data.empty() ? &empty : data.data(), data.size(), out.data(), &len))
    std::abort();
  out.resize(len);
  return out;
}

Result<void> verify_pkcs12_mac(const DerElement& mac_data, std::string_view password, ByteView auth_safe,
                               std::uint64_t& budget) {
  auto children = der_children(mac_data);
  if (!children) return std::unexpected(children.error());
  if (children->empty()) return malformed("PKCS #12: MacData");
  auto digest_info = der_children((*children)[0]);
  if (!digest_info) return std::unexpected(digest_info.error());
  if (digest_info->empty()) return malformed("PKCS #12: MAC algorithm");
  auto algorithm = der_children((*digest_info)[0]);
  if (!algorithm) return std::unexpected(algorithm.error());
  if (algorithm->empty()) return malformed("PKCS #12: MAC algorithm");
  auto oid = der_oid_text((*algorithm)[0]);
  if (!oid) return std::unexpected(oid.error());
  auto digest = DigestAlgorithm::from_oid(*oid);
  if (!digest || !is_pkcs12_digest(*digest)) return unsupported("MAC digest " + *oid);
  if (digest_info->size() < 2) return malformed("PKCS #12: MAC");
  auto stored = der_octet_string((*digest_info)[1], "MAC");
  if (!stored) return std::unexpected(stored.error());
  if (children->size() < 2) return malformed("PKCS #12: MAC salt");
  auto salt = der_octet_string((*children)[1], "MAC salt");
  if (!salt) return std::unexpected(salt.error());
  std::uint64_t iterations = 1;
  if (children->size() > 2) {
    auto n = der_small_uint((*children)[2]);
    if (!n) return std::unexpected(n.error());
    iterations = *n;
  }
  auto charged = charge_round_budget(budget, *digest, iterations, digest->size());
  if (!charged) return std::unexpected(charged.error());
  auto pw = bmp_password(password);
  auto key = pkcs12_kdf(*digest, pw, salt->bytes(), Pkcs12Purpose::Mac, *charged, digest->size());
  cleanse(pw);
  auto mac = pkcs12_hmac(*digest, key, auth_safe);
  cleanse(key);
  auto expected = stored->bytes();
  if (mac.size() != expected.size() || CRYPTO_memcmp(mac.data(), expected.data(), mac.size()) != 0)
    return std::unexpected(SignError::wrong_password());
  return {};
}

}  // namespace quill::sign
