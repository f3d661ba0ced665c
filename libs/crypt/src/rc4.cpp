#include "crypt/rc4.hpp"

#include <array>
#include <utility>

namespace quill::crypt {

Bytes rc4(ByteView key, ByteView data) {
  Bytes out(data.begin(), data.end());
  if (key.empty()) return out;

  std::array<std::uint8_t, 256> s;
  for (unsigned i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
  std::uint8_t j = 0;
  for (unsigned i = 0; i < 256; ++i) {
    j = static_cast<std::uint8_t>(j + s[i] + key[i % key.size()]);
    std::swap(s[i], s[j]);
  }
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  for (auto& byte : out) {
    a = static_cast<std::uint8_t>(a + 1);
    b = static_cast<std::uint8_t>(b + s[a]);
    std::swap(s[a], s[b]);
    byte ^= s[static_cast<std::uint8_t>(s[a] + s[b])];
  }
  return out;
}

}  // namespace quill::crypt
