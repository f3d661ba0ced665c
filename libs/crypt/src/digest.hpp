#pragma once

#include <initializer_list>

#include "crypt/bytes.hpp"

namespace quill::crypt::detail {

enum class DigestKind { Md5, Sha256, Sha384, Sha512 };

// The digest of the concatenation of the parts.
Bytes digest(DigestKind kind, std::initializer_list<ByteView> parts);

}  // namespace quill::crypt::detail
