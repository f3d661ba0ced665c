#include "crypt/rc4_key.hpp"

#include <algorithm>
#include <array>

#include "crypt/limits.hpp"
#include "crypt/password.hpp"
#include "crypt/rc4.hpp"
#include "digest.hpp"

namespace quill::crypt {
namespace {

using detail::digest;
using detail::DigestKind;

constexpr std::size_t PADDED_BYTES = PASSWORD_PADDING.size();

ByteView first_bytes(ByteView v, std::size_t n) { return v.first(std::min(v.size(), n)); }

Bytes xor_key(ByteView key, std::uint8_t x) {
  Bytes out(key.begin(), key.end());
  for (auto& b : out) b ^= x;
  return out;
}

std::optional<Bytes> check_user_password_once(ByteView password,
                                              const EncryptionParameters& parameters,
                                              ByteView first_id) {
  const std::size_t compared = parameters.r == 2 ? 32 : 16;
  if (parameters.u.size() < compared) return std::nullopt;
  Bytes key = compute_file_key(password, parameters, first_id);
  const Bytes u = compute_u(key, parameters.r, first_id);
  if (!std::equal(u.begin(), u.begin() + compared, parameters.u.begin())) return std::nullopt;
  return key;
}

}  // namespace

std::size_t key_length(const EncryptionParameters& parameters) {
  if (parameters.r == 2) return 5;
  return static_cast<std::size_t>(std::clamp<std::int64_t>(parameters.length, 40, 128) / 8);
}

Bytes compute_file_key(ByteView password, const EncryptionParameters& parameters,
                       ByteView first_id) {
  const std::size_t n = key_length(parameters);
  const auto padded = pad_password(password);
  const auto p = static_cast<std::uint32_t>(parameters.p);
  const std::array<std::uint8_t, 4> p_bytes = {
      static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
      static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 24)};
  constexpr std::array<std::uint8_t, 4> no_metadata = {0xFF, 0xFF, 0xFF, 0xFF};
  const bool skip_metadata = parameters.r >= 4 && !parameters.encrypt_metadata;

  Bytes hash = digest(DigestKind::Md5, {padded, first_bytes(parameters.o, 32), p_bytes,
                                        first_id, skip_metadata ? ByteView(no_metadata) : ByteView()});
  if (parameters.r >= 3) {
    for (int i = 0; i < MD5_KEY_PASSES; ++i) hash = digest(DigestKind::Md5, {first_bytes(hash, n)});
  }
  hash.resize(std::min(n, hash.size()));
  return hash;
}

Bytes compute_u(ByteView file_key, std::int64_t revision, ByteView first_id) {
  if (revision == 2) return rc4(file_key, PASSWORD_PADDING);
  Bytes u = rc4(file_key, digest(DigestKind::Md5, {PASSWORD_PADDING, first_id}));
  for (int i = 1; i <= RC4_EXTRA_PASSES; ++i) {
    u = rc4(xor_key(file_key, static_cast<std::uint8_t>(i)), u);
  }
  u.resize(32, 0);
  return u;
}

std::optional<Bytes> check_user_password(ByteView password,
                                         const EncryptionParameters& parameters,
                                         ByteView first_id) {
  if (auto key = check_user_password_once(password, parameters, first_id)) return key;
  // Some producers ignore /EncryptMetadata false when they compute the key.
  if (parameters.r >= 4 && !parameters.encrypt_metadata) {
    EncryptionParameters with_metadata = parameters;
    with_metadata.encrypt_metadata = true;
    return check_user_password_once(password, with_metadata, first_id);
  }
  return std::nullopt;
}

Bytes owner_key(ByteView owner_password, const EncryptionParameters& parameters) {
  const auto padded = pad_password(owner_password);
  Bytes hash = digest(DigestKind::Md5, {padded});
  if (parameters.r >= 3) {
    for (int i = 0; i < MD5_KEY_PASSES; ++i) hash = digest(DigestKind::Md5, {hash});
  }
  hash.resize(std::min(key_length(parameters), hash.size()));
  return hash;
}

std::optional<OwnerMatch> check_owner_password(ByteView password,
                                               const EncryptionParameters& parameters,
                                               ByteView first_id) {
  const Bytes key = owner_key(password, parameters);
  Bytes candidate(parameters.o.begin(), parameters.o.begin() + std::min<std::size_t>(parameters.o.size(), 32));
  if (parameters.r == 2) {
    candidate = rc4(key, candidate);
  } else {
    for (int i = RC4_EXTRA_PASSES; i >= 0; --i) {
      candidate = rc4(xor_key(key, static_cast<std::uint8_t>(i)), candidate);
    }
  }
  auto file_key = check_user_password(candidate, parameters, first_id);
  if (!file_key) return std::nullopt;

  // The user password is what precedes the padding in its padded form.
  const auto padded = pad_password(candidate);
  std::size_t length = PADDED_BYTES;
  for (std::size_t i = 0; i < PADDED_BYTES; ++i) {
    if (std::equal(padded.begin() + i, padded.end(), PASSWORD_PADDING.begin())) {
      length = i;
      break;
    }
  }
  return OwnerMatch{std::move(*file_key), Bytes(padded.begin(), padded.begin() + length)};
}

}  // namespace quill::crypt
