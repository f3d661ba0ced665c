#include "sign/digest.hpp"

#include <openssl/evp.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace quill::sign {

namespace {

struct Info {
  std::string_view name;
  std::string_view oid;
  std::size_t size;
  const char* openssl_name;
};

constexpr std::array<Info, DigestAlgorithm::count> infos = {{
    {"SHA-1", "1.3.14.3.2.26", 20, "SHA1"},
    {"SHA-224", "2.16.840.1.101.3.4.2.4", 28, "SHA2-224"},
    {"SHA-256", "2.16.840.1.101.3.4.2.1", 32, "SHA2-256"},
    {"SHA-384", "2.16.840.1.101.3.4.2.2", 48, "SHA2-384"},
    {"SHA-512", "2.16.840.1.101.3.4.2.3", 64, "SHA2-512"},
    {"SHA-512/224", "2.16.840.1.101.3.4.2.5", 28, "SHA2-512/224"},
    {"SHA-512/256", "2.16.840.1.101.3.4.2.6", 32, "SHA2-512/256"},
    {"SHA3-224", "2.16.840.1.101.3.4.2.7", 28, "SHA3-224"},
    {"SHA3-256", "2.16.840.1.101.3.4.2.8", 32, "SHA3-256"},
    {"SHA3-384", "2.16.840.1.101.3.4.2.9", 48, "SHA3-384"},
    {"SHA3-512", "2.16.840.1.101.3.4.2.10", 64, "SHA3-512"},
    {"RIPEMD-160", "1.3.36.3.2.1", 20, "RIPEMD-160"},
}};

struct MdFree {
  void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
struct CtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// Fetched once; the default provider of OpenSSL 3 has all twelve.
const EVP_MD* fetch(DigestAlgorithm a) {
  static const auto table = [] {
    std::array<std::unique_ptr<EVP_MD, MdFree>, DigestAlgorithm::count> t;
    for (std::size_t i = 0; i < t.size(); ++i) t[i].reset(EVP_MD_fetch(nullptr, infos[i].openssl_name, nullptr));
    return t;
  }();
  return table[a.id()].get();
}

}  // namespace

std::optional<DigestAlgorithm> DigestAlgorithm::from_oid(std::string_view oid) {
  for (std::size_t i = 0; i < infos.size(); ++i)
    if (infos[i].oid == oid) return DigestAlgorithm(static_cast<Id>(i));
  return std::nullopt;
}

std::string_view DigestAlgorithm::name() const { return infos[id_].name; }
std::string_view DigestAlgorithm::oid() const { return infos[id_].oid; }
std::size_t DigestAlgorithm::size() const { return infos[id_].size; }

std::vector<std::uint8_t> digest_byte_ranges(DigestAlgorithm algorithm, std::span<const ByteSlice> slices) {
  const EVP_MD* md = fetch(algorithm);
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  // A missing digest or a failing context is a broken installation, not bad
  // input; stopping beats returning a wrong digest that would read as valid.
  if (!md || !ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) std::abort();
  for (const ByteSlice& s : slices)
    if (!s.empty() && EVP_DigestUpdate(ctx.get(), s.data(), s.size()) != 1) std::abort();
  std::vector<std::uint8_t> out(algorithm.size());
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), out.data(), &len) != 1 || len != out.size()) std::abort();
  return out;
}

}  // namespace quill::sign
