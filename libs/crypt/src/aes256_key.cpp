#include "crypt/aes256_key.hpp"

#include <algorithm>
#include <array>

#include "aes.hpp"
#include "crypt/limits.hpp"
#include "crypt/password.hpp"
#include "digest.hpp"

namespace quill::crypt {
namespace {

using detail::digest;
using detail::DigestKind;

constexpr std::array<std::uint8_t, 16> ZERO_IV{};

bool hash_matches(ByteView password, ByteView salt, ByteView udata, std::int64_t revision,
                  ByteView expected) {
  const Bytes h = hash_r6(password, salt, udata, revision);
  return std::equal(h.begin(), h.end(), expected.begin(), expected.end());
}

Bytes unwrap_key(ByteView password, ByteView salt, ByteView udata, std::int64_t revision,
                 ByteView wrapped) {
  const Bytes key = hash_r6(password, salt, udata, revision);
  return detail::aes_cbc(key, ZERO_IV, wrapped.first(32), false);
}

}  // namespace

Bytes hash_r6(ByteView password, ByteView salt, ByteView udata, std::int64_t revision) {
  Bytes k = digest(DigestKind::Sha256, {password, salt, udata});
  if (revision == 5) return k;

  Bytes block;
  for (unsigned round = 1; round <= MAX_HASH_ROUNDS; ++round) {
    block.clear();
    for (int i = 0; i < 64; ++i) {
      block.insert(block.end(), password.begin(), password.end());
      block.insert(block.end(), k.begin(), k.end());
      block.insert(block.end(), udata.begin(), udata.end());
    }
    const Bytes e = detail::aes_cbc(ByteView(k).first(16), ByteView(k).subspan(16, 16), block, true);
    unsigned sum = 0;
    for (std::size_t i = 0; i < 16; ++i) sum += e[i];
    switch (sum % 3) {
      case 0: k = digest(DigestKind::Sha256, {e}); break;
      case 1: k = digest(DigestKind::Sha384, {e}); break;
      default: k = digest(DigestKind::Sha512, {e}); break;
    }
    if (round >= MIN_HASH_ROUNDS && e.back() <= round - 32) break;
  }
  k.resize(32);
  return k;
}

std::expected<AesPasswordMatch, Error> check_password_aes(const EncryptionParameters& parameters,
                                                          std::string_view password) {
  const ByteView o = parameters.o;
  const ByteView u = parameters.u;
  if (o.size() < 48 || u.size() < 48) {
    return std::unexpected(Error{Error::Malformed{"/O and /U must be 48 bytes for R5/R6"}});
  }
  const Bytes prepared = saslprep_password(password);
  const std::int64_t r = parameters.r;
  const ByteView u48 = u.first(48);
  const Error short_wrapped{Error::Malformed{"/OE or /UE must be 32 bytes"}};

  // The owner test comes first, so when both passwords are equal the owner
  // rights are granted.
  if (hash_matches(prepared, o.subspan(32, 8), u48, r, o.first(32))) {
    if (parameters.oe.size() < 32) return std::unexpected(short_wrapped);
    return AesPasswordMatch{unwrap_key(prepared, o.subspan(40, 8), u48, r, parameters.oe), false};
  }
  if (hash_matches(prepared, u.subspan(32, 8), {}, r, u.first(32))) {
    if (parameters.ue.size() < 32) return std::unexpected(short_wrapped);
    return AesPasswordMatch{unwrap_key(prepared, u.subspan(40, 8), {}, r, parameters.ue), true};
  }
  return std::unexpected(Error{Error::WrongPassword{}});
}

}  // namespace quill::crypt
