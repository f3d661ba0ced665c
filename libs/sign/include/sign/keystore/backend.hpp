#pragma once
// What the store-identity code needs of a certificate store: the operations
// of the Windows store (crypt32 and ncrypt) it uses, in their own terms, so
// the checks, their order, the reasons and the error codes stay the same on
// every platform. Each backend documents its threads; the code above calls
// one backend from one thread at a time.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quill::sign::keystore {

// A store error: two of our own kinds or a Windows error code.
struct StoreError {
  enum class Kind { InvalidHashLength, UnsupportedKeyGroup, Windows };
  Kind kind = Kind::Windows;
  std::uint32_t code = 0;

  static StoreError windows(std::uint32_t code) { return {Kind::Windows, code}; }
};

template <class T>
using StoreResult = std::expected<T, StoreError>;

// Windows codes the store code tests for or returns.
namespace code {
inline constexpr std::uint32_t nte_no_key = 0x8009000D;
inline constexpr std::uint32_t nte_perm = 0x80090010;
inline constexpr std::uint32_t nte_not_found = 0x80090011;
inline constexpr std::uint32_t nte_bad_keyset = 0x80090016;
inline constexpr std::uint32_t nte_silent_context = 0x80090022;
inline constexpr std::uint32_t nte_ui_required = 0x8009002E;
inline constexpr std::uint32_t nte_user_cancelled = 0x80090036;
inline constexpr std::uint32_t crypt_e_no_key_property = 0x8009200B;
inline constexpr std::uint32_t file_not_found = 0x80070002;
}  // namespace code

// An open private key (an NCRYPT_KEY_HANDLE), released when destroyed.
class StoreKey {
 public:
  virtual ~StoreKey() = default;
  // The "Algorithm Group" property: UTF-16 text ending in a NUL.
  virtual StoreResult<std::u16string> algorithm_group() const = 0;
  // The "Length" property, in bits.
  virtual StoreResult<std::uint32_t> length() const = 0;
  // NCryptSignHash: with `pkcs1_hash` ("SHA256", ...) PKCS #1 v1.5 padding,
  // without it none (EC keys: r || s of fixed size). An empty `out` asks for
  // the size; the result is the number of bytes (to be) written.
  virtual StoreResult<std::size_t> sign_hash(const std::optional<std::u16string>& pkcs1_hash,
                                             std::span<const std::uint8_t> hash, std::span<std::uint8_t> out) const = 0;
};

// One element of a chain that the store built, with its trust flag.
struct ChainElement {
  std::vector<std::uint8_t> encoded;
  bool self_signed = false;
};

// A certificate of the store (a certificate context); shared, so it lives
// as long as its last holder.
class StoreCertificate {
 public:
  virtual ~StoreCertificate() = default;
  virtual const std::vector<std::uint8_t>& encoded() const = 0;
  // CryptAcquireCertificatePrivateKey, CNG keys only; `silent` forbids prompts.
  virtual StoreResult<std::unique_ptr<StoreKey>> acquire_private_key(bool silent) const = 0;
  // The first simple chain from the certificate itself; nothing on failure.
  virtual std::optional<std::vector<ChainElement>> chain() const = 0;
};

// The current user's Personal store, open until destroyed.
class OpenStore {
 public:
  virtual ~OpenStore() = default;
  // Every certificate, in enumeration order.
  virtual StoreResult<std::vector<std::shared_ptr<const StoreCertificate>>> certificates() = 0;
};

class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  virtual StoreResult<std::unique_ptr<OpenStore>> open_personal_store() = 0;
};

}  // namespace quill::sign::keystore
