#pragma once
// The supported digest algorithms and the one hashing operation of the
// signature library. Thread-safe: no shared mutable state.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quill::sign {

class DigestAlgorithm {
 public:
  // The code is the member's position; nothing outside the library stores it.
  enum Id : std::uint8_t {
    Sha1,
    Sha224,
    Sha256,
    Sha384,
    Sha512,
    Sha512_224,
    Sha512_256,
    Sha3_224,
    Sha3_256,
    Sha3_384,
    Sha3_512,
    Ripemd160,
  };
  static constexpr std::size_t count = 12;

  constexpr DigestAlgorithm(Id id) : id_(id) {}
  constexpr Id id() const { return id_; }
  constexpr operator Id() const { return id_; }

  // Exact text comparison: no normalisation of the dotted identifier.
  static std::optional<DigestAlgorithm> from_oid(std::string_view oid);
  std::string_view name() const;  // "SHA-256"
  std::string_view oid() const;   // "2.16.840.1.101.3.4.2.1"
  std::size_t size() const;       // digest length in bytes

 private:
  Id id_;
};

inline constexpr DigestAlgorithm::Id ALL_DIGESTS[] = {
    DigestAlgorithm::Sha1,     DigestAlgorithm::Sha224,     DigestAlgorithm::Sha256,   DigestAlgorithm::Sha384,
    DigestAlgorithm::Sha512,   DigestAlgorithm::Sha512_224, DigestAlgorithm::Sha512_256, DigestAlgorithm::Sha3_224,
    DigestAlgorithm::Sha3_256, DigestAlgorithm::Sha3_384,   DigestAlgorithm::Sha3_512, DigestAlgorithm::Ripemd160,
};

using ByteSlice = std::span<const std::uint8_t>;

// The digest of the slices taken one after the other. Each slice is hashed
// where it lies (no joined copy), so a file of hundreds of MB costs one pass.
std::vector<std::uint8_t> digest_byte_ranges(DigestAlgorithm algorithm, std::span<const ByteSlice> slices);
inline std::vector<std::uint8_t> digest_bytes(DigestAlgorithm algorithm, ByteSlice bytes) {
  return digest_byte_ranges(algorithm, std::span<const ByteSlice>(&bytes, 1));
}

}  // namespace quill::sign
