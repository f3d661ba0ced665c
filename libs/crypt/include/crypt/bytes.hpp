#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quill::crypt {

// Owned byte strings (keys, dictionary strings, cipher output) and read-only
// views of them. Every input is a view; every output is owned by the caller.
using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

}  // namespace quill::crypt
