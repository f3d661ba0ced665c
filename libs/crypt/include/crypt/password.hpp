#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "crypt/bytes.hpp"
#include "crypt/encryption_options.hpp"

namespace quill::crypt {

// The 32-byte padding string of the standard (Algorithm 2, step a).
inline constexpr std::array<std::uint8_t, 32> PASSWORD_PADDING = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
    0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
    0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// A password in PDFDocEncoding, as revisions 2 to 4 use it.
struct PdfDocPassword {
  Bytes bytes;    // at most MAX_PASSWORD_BYTES_R4
  bool complete;  // false when some character has no PDFDocEncoding byte
};

// Each character of the UTF-8 text becomes its PDFDocEncoding byte; characters
// without one (and malformed UTF-8) are left out. Bytes beyond the 32nd are
// dropped.
PdfDocPassword pdf_doc_password(std::string_view utf8);

// The password bytes (at most 32 are used) followed by as much of the padding
// string as makes 32 bytes.
std::array<std::uint8_t, 32> pad_password(ByteView password);

// SASLprep (RFC 4013) of the UTF-8 text, or the text's own bytes when SASLprep
// rejects it; at most MAX_PASSWORD_BYTES_R6 bytes. Unassigned code points are
// allowed, the same way for setting and for checking a password.
Bytes saslprep_password(std::string_view utf8);

// The bytes a new encryption with this algorithm uses for the password: the
// SASLprep form for Aes256, the 32-byte padded PDFDocEncoding form otherwise.
Bytes prepare_password(Algorithm algorithm, std::string_view utf8);

}  // namespace quill::crypt
