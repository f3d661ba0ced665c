#include "digest.hpp"

#include <openssl/evp.h>

#include <cstdlib>
#include <memory>

namespace quill::crypt::detail {
namespace {

const EVP_MD* md_for(DigestKind kind) {
  switch (kind) {
    case DigestKind::Md5: return EVP_md5();
    case DigestKind::Sha256: return EVP_sha256();
    case DigestKind::Sha384: return EVP_sha384();
    case DigestKind::Sha512: return EVP_sha512();
  }
  return EVP_sha256();
}

struct CtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// These calls fail only when the crypto library cannot allocate or has no
// provider for a basic digest; carrying on would give wrong keys silently.
void require(int ok) {
  if (ok != 1) std::abort();
}

}  // namespace

Bytes digest(DigestKind kind, std::initializer_list<ByteView> parts) {
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx) std::abort();
  require(EVP_DigestInit_ex(ctx.get(), md_for(kind), nullptr));
  for (ByteView part : parts) {
    if (!part.empty()) require(EVP_DigestUpdate(ctx.get(), part.data(), part.size()));
  }
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int len = 0;
  require(EVP_DigestFinal_ex(ctx.get(), out.data(), &len));
  out.resize(len);
  return out;
}

}  // namespace quill::crypt::detail
