#pragma once

#include "crypt/bytes.hpp"

namespace quill::crypt::detail {

// AES-CBC without padding over whole 16-byte blocks (a trailing partial block
// is left out). A key of 32 bytes or more selects AES-256 with its first 32
// bytes; a shorter one AES-128 with its first 16, zero-filled. The IV has 16
// bytes.
Bytes aes_cbc(ByteView key, ByteView iv, ByteView data, bool encrypt);

inline constexpr std::size_t AES_BLOCK = 16;

}  // namespace quill::crypt::detail
