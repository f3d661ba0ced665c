#pragma once

#include "crypt/bytes.hpp"

namespace quill::crypt {

// RC4 keystream XOR-ed over the data; the same call encrypts and decrypts.
// An empty key leaves the data unchanged.
Bytes rc4(ByteView key, ByteView data);

}  // namespace quill::crypt
