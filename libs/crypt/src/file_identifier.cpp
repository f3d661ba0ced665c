#include "crypt/file_identifier.hpp"

#include <algorithm>
#include <string_view>

#include "digest.hpp"

namespace quill::crypt {

std::array<std::uint8_t, 16> new_file_identifier(std::span<const std::uint8_t, 32> seed) {
  constexpr std::string_view label = "brightfolio id";
  const ByteView label_bytes(reinterpret_cast<const std::uint8_t*>(label.data()), label.size());
  const Bytes hash = detail::digest(detail::DigestKind::Sha256, {seed, label_bytes});
  std::array<std::uint8_t, 16> id;
  std::copy_n(hash.begin(), id.size(), id.begin());
  return id;
}

}  // namespace quill::crypt
