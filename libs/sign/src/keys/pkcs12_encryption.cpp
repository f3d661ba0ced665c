#include "sign/pkcs12_encryption.hpp"

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "sign/der_writer.hpp"
#include "sign/digest.hpp"
#include "sign/pkcs12_key_derivation.hpp"
#include "sign/rc2.hpp"

namespace quill::sign {

namespace {

constexpr std::string_view PBES2 = "1.2.840.113549.1.5.13";
constexpr std::string_view PBKDF2 = "1.2.840.113549.1.5.12";
constexpr std::string_view AES256_CBC = "2.16.840.1.101.3.4.1.42";
constexpr std::string_view HMAC_SHA256 = "1.2.840.113549.2.9";

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::size_t block_size(CbcCipher c) {
  return c == CbcCipher::DesEde3 || c == CbcCipher::Rc2 ? 8 : 16;
}

std::unexpected<SignError> wrong_password() { return std::unexpected(SignError::wrong_password()); }

template <class T>
std::unexpected<SignError> fail(const Result<T>& r) {
  return std::unexpected(r.error());
}

// A secret buffer that is overwritten however the scope is left.
struct Secret {
  std::vector<std::uint8_t> bytes;
  ~Secret() { cleanse(bytes); }
};

Result<std::vector<std::uint8_t>> raw_cbc_decrypt(CbcCipher cipher, unsigned rc2_bits, ByteView key, ByteView iv,
                                                  ByteView ciphertext) {
  std::vector<std::uint8_t> out(ciphertext.size());
  if (cipher == CbcCipher::Rc2) {
    if (key.empty() || key.size() > 128) return wrong_password();
    Rc2 rc2(key, rc2_bits);
    std::uint8_t previous[8];
    std::copy(iv.begin(), iv.end(), previous);
    for (std::size_t pos = 0; pos < ciphertext.size(); pos += 8) {
      rc2.decrypt_block(ciphertext.data() + pos, out.data() + pos);
      for (int i = 0; i < 8; ++i) out[pos + i] ^= previous[i];
      std::copy_n(ciphertext.data() + pos, 8, previous);
    }
    return out;
  }
  const EVP_CIPHER* evp = nullptr;
  std::size_t key_bytes = 0;
  switch (cipher) {
    case CbcCipher::Aes128: evp = EVP_aes_128_cbc(); key_bytes = 16; break;
    case CbcCipher::Aes192: evp = EVP_aes_192_cbc(); key_bytes = 24; break;
    case CbcCipher::Aes256: evp = EVP_aes_256_cbc(); key_bytes = 32; break;
    case CbcCipher::DesEde3: evp = EVP_des_ede3_cbc(); key_bytes = 24; break;
    case CbcCipher::Rc2: break;
  }
  if (key.size() != key_bytes) return wrong_password();
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  int len = 0, tail = 0;
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), evp, nullptr, key.data(), iv.data()) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_DecryptUpdate(ctx.get(), out.data(), &len, ciphertext.data(), static_cast<int>(ciphertext.size())) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out.data() + len, &tail) != 1) {
    cleanse(out);
    return wrong_password();
  }
  out.resize(static_cast<std::size_t>(len + tail));
  return out;
}

struct Pbes2Cipher {
  CbcCipher cipher;
  std::size_t key_bytes;
};

std::optional<Pbes2Cipher> pbes2_cipher(std::string_view oid) {
  if (oid == "2.16.840.1.101.3.4.1.2") return Pbes2Cipher{CbcCipher::Aes128, 16};
  if (oid == "2.16.840.1.101.3.4.1.22") return Pbes2Cipher{CbcCipher::Aes192, 24};
  if (oid == AES256_CBC) return Pbes2Cipher{CbcCipher::Aes256, 32};
  if (oid == "1.2.840.113549.3.7") return Pbes2Cipher{CbcCipher::DesEde3, 24};
  return std::nullopt;
}

std::optional<DigestAlgorithm> pbkdf2_prf(std::string_view oid) {
  if (oid == "1.2.840.113549.2.7") return DigestAlgorithm::Sha1;
  if (oid == HMAC_SHA256) return DigestAlgorithm::Sha256;
  if (oid == "1.2.840.113549.2.10") return DigestAlgorithm::Sha384;
  if (oid == "1.2.840.113549.2.11") return DigestAlgorithm::Sha512;
  return std::nullopt;
}

Result<std::vector<std::uint8_t>> decrypt_pbes2(const DerElement& parameters, std::string_view password,
                                                ByteView ciphertext, std::uint64_t& budget) {
  auto params = der_children(parameters);
  if (!params) return fail(params);
  if (params->size() != 2) return malformed("PKCS #12: PBES2 parameters");
  auto kdf = der_children((*params)[0]);
  if (!kdf) return fail(kdf);
  if (kdf->empty()) return unsupported("PBES2 key derivation other than PBKDF2");
  auto kdf_oid = der_oid_text((*kdf)[0]);
  if (!kdf_oid) return fail(kdf_oid);
  if (*kdf_oid != PBKDF2) return unsupported("PBES2 key derivation other than PBKDF2");
  if (kdf->size() < 2) return malformed("PKCS #12: PBKDF2 parameters");
  auto pbkdf2 = der_children((*kdf)[1]);
  if (!pbkdf2) return fail(pbkdf2);
  if (pbkdf2->empty()) return malformed("PKCS #12: salt");
  auto salt = der_octet_string((*pbkdf2)[0], "salt");
  if (!salt) return fail(salt);
  if (pbkdf2->size() < 2) return malformed("PKCS #12: iterations");
  auto iterations = der_small_uint((*pbkdf2)[1]);
  if (!iterations) return fail(iterations);
  DigestAlgorithm prf = DigestAlgorithm::Sha1;
  for (std::size_t i = 2; i < pbkdf2->size(); ++i) {
    if ((*pbkdf2)[i].tag != 0x30) continue;
    auto prf_children = der_children((*pbkdf2)[i]);
    if (prf_children && !prf_children->empty()) {
      if (auto oid = der_oid_text((*prf_children)[0])) {
        auto known = pbkdf2_prf(*oid);
        if (!known) return unsupported("PBKDF2 PRF " + *oid);
        prf = *known;
      }
    }
    break;
  }
  auto scheme = der_children((*params)[1]);
  if (!scheme) return fail(scheme);
  if (scheme->empty()) return unsupported("PBES2 cipher ?");
  auto scheme_oid = der_oid_text((*scheme)[0]);
  if (!scheme_oid) return fail(scheme_oid);
  auto cipher = pbes2_cipher(*scheme_oid);
  if (!cipher) return unsupported("PBES2 cipher " + *scheme_oid);
  if (scheme->size() < 2) return malformed("PKCS #12: IV");
  auto iv = der_octet_string((*scheme)[1], "IV");
  if (!iv) return fail(iv);
  auto charged = charge_round_budget(budget, prf, *iterations, cipher->key_bytes);
  if (!charged) return fail(charged);
  Secret key{pbkdf2_with_prf(prf, as_bytes(password), salt->bytes(), *charged, cipher->key_bytes)};
  return cbc_decrypt(cipher->cipher, 0, key.bytes, iv->bytes(), ciphertext);
}

struct LegacyScheme {
  CbcCipher cipher;
  std::size_t key_bytes;
  unsigned rc2_bits;
  bool two_key;
};

std::optional<LegacyScheme> legacy_scheme(std::string_view oid) {
  if (oid == "1.2.840.113549.1.12.1.3") return LegacyScheme{CbcCipher::DesEde3, 24, 0, false};
  if (oid == "1.2.840.113549.1.12.1.4") return LegacyScheme{CbcCipher::DesEde3, 16, 0, true};
  if (oid == "1.2.840.113549.1.12.1.5") return LegacyScheme{CbcCipher::Rc2, 16, 128, false};
  if (oid == "1.2.840.113549.1.12.1.6") return LegacyScheme{CbcCipher::Rc2, 5, 40, false};
  return std::nullopt;
}

Result<std::vector<std::uint8_t>> decrypt_legacy(const LegacyScheme& scheme, const DerElement& parameters,
                                                 std::string_view password, ByteView ciphertext,
                                                 std::uint64_t& budget) {
  auto params = der_children(parameters);
  if (!params) return fail(params);
  if (params->empty()) return malformed("PKCS #12: salt");
  auto salt = der_octet_string((*params)[0], "salt");
  if (!salt) return fail(salt);
  if (params->size() < 2) return malformed("PKCS #12: iterations");
  auto iterations = der_small_uint((*params)[1]);
  if (!iterations) return fail(iterations);
  auto charged = charge_round_budget(budget, DigestAlgorithm::Sha1, *iterations, scheme.key_bytes);
  if (!charged) return fail(charged);
  auto charged_iv = charge_round_budget(budget, DigestAlgorithm::Sha1, *iterations, 8);
  if (!charged_iv) return fail(charged_iv);
  Secret pw{bmp_password(password)};
  Secret key{pkcs12_kdf(DigestAlgorithm::Sha1, pw.bytes, salt->bytes(), Pkcs12Purpose::Key, *charged,
                        scheme.key_bytes)};
  auto iv = pkcs12_kdf(DigestAlgorithm::Sha1, pw.bytes, salt->bytes(), Pkcs12Purpose::Iv, *charged, 8);
  if (scheme.two_key) key.bytes.insert(key.bytes.end(), key.bytes.begin(), key.bytes.begin() + 8);
  return cbc_decrypt(scheme.cipher, scheme.rc2_bits, key.bytes, iv, ciphertext);
}

}  // namespace

Result<std::vector<std::uint8_t>> cbc_decrypt(CbcCipher cipher, unsigned rc2_effective_bits, ByteView key,
                                              ByteView iv, ByteView ciphertext) {
  const std::size_t block = block_size(cipher);
  if (iv.size() != block || ciphertext.empty() || ciphertext.size() % block != 0) return wrong_password();
  auto plain = raw_cbc_decrypt(cipher, rc2_effective_bits, key, iv, ciphertext);
  if (!plain) return plain;
  // Constant-time padding check: the outcome alone is revealed.
  const std::uint8_t p = plain->back();
  unsigned bad = (p == 0) | (p > block);
  for (std::size_t i = 0; i < block; ++i) {
    unsigned inside = i < p;
    bad |= inside & ((*plain)[plain->size() - 1 - i] != p);
  }
  if (bad) {
    cleanse(*plain);
    return wrong_password();
  }
  std::size_t keep = plain->size() - p;
  OPENSSL_cleanse(plain->data() + keep, p);
  plain->resize(keep);
  return plain;
}

Result<std::vector<std::uint8_t>> decrypt_pkcs12_content(const DerElement& algorithm, std::string_view password,
                                                         ByteView ciphertext, std::uint64_t& budget) {
  auto children = der_children(algorithm);
  if (!children) return fail(children);
  if (children->empty()) return malformed("PKCS #12: algorithm");
  auto oid = der_oid_text((*children)[0]);
  if (!oid) return fail(oid);
  if (children->size() < 2) return malformed("PKCS #12: algorithm parameters");
  if (*oid == PBES2) return decrypt_pbes2((*children)[1], password, ciphertext, budget);
  if (auto legacy = legacy_scheme(*oid)) return decrypt_legacy(*legacy, (*children)[1], password, ciphertext, budget);
  return unsupported("PKCS #12 encryption " + *oid);
}

Result<void> fill_random(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    // Blocks until the kernel's pool is seeded.
    ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SignError::crypto("no randomness: unexpected situation"));
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Result<std::vector<std::uint8_t>> random_salt() {
  std::vector<std::uint8_t> salt(16);
  if (auto r = fill_random(salt); !r) return std::unexpected(r.error());
  return salt;
}

Result<std::vector<std::uint8_t>> pbes2_encrypt(std::string_view password, ByteView plaintext) {
  auto salt = random_salt();
  if (!salt) return fail(salt);
  auto iv = random_salt();
  if (!iv) return fail(iv);
  Secret key{pbkdf2_with_prf(DigestAlgorithm::Sha256, as_bytes(password), *salt, PBES2_WRITE_ITERATIONS, 32)};
  std::vector<std::uint8_t> ciphertext(plaintext.size() + 16);
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  int len = 0, tail = 0;
  static const std::uint8_t none = 0;
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.bytes.data(), iv->data()) != 1 ||
      EVP_EncryptUpdate(ctx.get(), ciphertext.data(), &len, plaintext.empty() ? &none : plaintext.data(),
                        static_cast<int>(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), ciphertext.data() + len, &tail) != 1)
    return std::unexpected(SignError::crypto("encryption failed"));
  ciphertext.resize(static_cast<std::size_t>(len + tail));

  std::uint8_t iterations[3] = {0x09, 0x27, 0xC0};  // 600000, minimal
  auto prf = der_algorithm_identifier(HMAC_SHA256, der_null());
  auto pbkdf2_params = der_sequence({der_tlv(0x04, *salt), der_tlv(0x02, iterations), prf});
  auto kdf = der_sequence({der_oid(PBKDF2), pbkdf2_params});
  auto scheme = der_sequence({der_oid(AES256_CBC), der_tlv(0x04, *iv)});
  auto algorithm = der_sequence({der_oid(PBES2), der_sequence({kdf, scheme})});
  return der_sequence({algorithm, der_tlv(0x04, ciphertext)});
}

}  // namespace quill::sign
