#pragma once

#include <cstdint>
#include <vector>

#include "crypt/bytes.hpp"

namespace quill::crypt {

// How one kind of data is encrypted (/CFM of a crypt filter).
enum class CryptMethod : std::uint8_t {
  None = 0,
  Rc4 = 1,    // /V2
  AesV2 = 2,  // /AESV2
  AesV3 = 3,  // /AESV3
};

// One entry of /CF: its key and the method its /CFM names.
struct CryptFilter {
  Bytes name;
  CryptMethod method = CryptMethod::None;

  bool operator==(const CryptFilter&) const = default;
};

// The values of an encryption dictionary that the handler uses, read by the
// document layer. Absent strings and names are empty. Equality compares every
// field, which is how a handler is matched to a dictionary when reused.
struct EncryptionParameters {
  Bytes filter;  // /Filter without its slash
  Bytes o;
  Bytes u;
  Bytes oe;
  Bytes ue;
  Bytes perms;
  std::vector<CryptFilter> crypt_filters;
  Bytes stream_filter;         // /StmF
  Bytes string_filter;         // /StrF
  Bytes embedded_file_filter;  // /EFF
  std::int64_t v = 0;
  std::int64_t r = 0;       // revision
  std::int64_t length = 0;  // key length in bits
  std::int32_t p = 0;
  bool encrypt_metadata = true;

  bool operator==(const EncryptionParameters&) const = default;
};

}  // namespace quill::crypt
