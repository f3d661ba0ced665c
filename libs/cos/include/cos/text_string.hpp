#pragma once
// Conversion between PDF text strings and Unicode (UTF-8) text.

#include <string>
#include <string_view>

#include "cos/object.hpp"

namespace quill::cos {

// Printable ASCII (with tab, LF, CR) unchanged, otherwise FE FF + UTF-16BE;
// always the Literal form.
Object text_string_object(std::string_view utf8_text);
// The bytes of that string.
Bytes encode_text_string(std::string_view utf8_text);

// UTF-16BE with BOM, UTF-8 with BOM, bare UTF-8 with a high byte, else
// PDFDocEncoding; every leading U+FEFF is removed. Returns UTF-8.
std::string decode_text_string(std::string_view bytes);

// The Unicode scalar of a PDFDocEncoding byte (U+FFFD for the undefined 0x9F).
char32_t pdf_doc_encoding_char(unsigned char byte);
// Appends a scalar value as UTF-8.
void append_utf8(std::string& out, char32_t c);

}  // namespace quill::cos
