#pragma once
// SipHash-1-3 with a zero key, fed incrementally: the structural hash of the
// de-duplication. Not for anything an attacker must not predict.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quill::organize {

class SipHasher13 {
 public:
  SipHasher13();
  void write(std::span<const std::uint8_t> bytes);
  void write(std::string_view bytes);
  void write_u8(std::uint8_t value);
  void write_u64(std::uint64_t value);  // little-endian
  // The 64-bit result; the state is left unchanged.
  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t block);
  std::array<std::uint64_t, 4> v_;
  std::uint64_t tail_ = 0;  // bytes not yet forming a block, little-endian
  std::size_t tail_size_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace quill::organize
