#include "organize/siphash.hpp"

#include <bit>

namespace quill::organize {

namespace {

void sip_round(std::array<std::uint64_t, 4>& v) {
  v[0] += v[1];
  v[1] = std::rotl(v[1], 13);
  v[1] ^= v[0];
  v[0] = std::rotl(v[0], 32);
  v[2] += v[3];
  v[3] = std::rotl(v[3], 16);
  v[3] ^= v[2];
  v[0] += v[3];
  v[3] = std::rotl(v[3], 21);
  v[3] ^= v[0];
  v[2] += v[1];
  v[1] = std::rotl(v[1], 17);
  v[1] ^= v[2];
  v[2] = std::rotl(v[2], 32);
}

}  // namespace

// The key is zero, so the initial state is the constants alone.
SipHasher13::SipHasher13()
    : v_{0x736f6d6570736575ULL, 0x646f72616e646f6dULL, 0x6c7967656e657261ULL, 0x7465646279746573ULL} {}

void SipHasher13::compress(std::uint64_t block) {
  v_[3] ^= block;
  sip_round(v_);
  v_[0] ^= block;
}

void SipHasher13::write(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) {
    tail_ |= std::uint64_t{byte} << (8 * tail_size_);
    if (++tail_size_ == 8) {
      compress(tail_);
      tail_ = 0;
      tail_size_ = 0;
    }
  }
  length_ += bytes.size();
}

void SipHasher13::write(std::string_view bytes) {
  write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void SipHasher13::write_u8(std::uint8_t value) { write(std::span<const std::uint8_t>(&value, 1)); }

void SipHasher13::write_u64(std::uint64_t value) {
  std::array<std::uint8_t, 8> bytes{};
  for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  write(bytes);
}

std::uint64_t SipHasher13::finish() const {
  std::array<std::uint64_t, 4> v = v_;
  std::uint64_t last = tail_ | ((length_ & 0xff) << 56);
  v[3] ^= last;
  sip_round(v);
  v[0] ^= last;
  v[2] ^= 0xff;
  for (int i = 0; i < 3; ++i) sip_round(v);
  return v[0] ^ v[1] ^ v[2] ^ v[3];
}

}  // namespace quill::organize
