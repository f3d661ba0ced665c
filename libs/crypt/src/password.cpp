#include "crypt/password.hpp"

#include <idn-free.h>
#include <stringprep.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "crypt/limits.hpp"
#include "utf8.hpp"

namespace quill::crypt {
namespace {

// PDFDocEncoding bytes 0x18-0x1F and 0x80-0xA0, which hold characters other
// than the Latin-1 ones of the same value (0 where the byte is undefined).
constexpr char16_t HIGH_BYTES[] = {
    // 0x18-0x1F
    0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC,
    // 0x80-0x8F
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044,
    0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018,
    // 0x90-0x9F
    0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160,
    0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x0000,
    // 0xA0
    0x20AC};

std::uint8_t byte_at(std::size_t index) {
  return static_cast<std::uint8_t>(index < 8 ? 0x18 + index : 0x80 + (index - 8));
}

bool in_remapped_range(char32_t c) {
  return (c >= 0x18 && c <= 0x1F) || (c >= 0x80 && c <= 0xA0);
}

std::optional<std::uint8_t> pdf_doc_byte(char32_t c) {
  if (c < 0x100 && !in_remapped_range(c)) return static_cast<std::uint8_t>(c);
  for (std::size_t i = 0; i < std::size(HIGH_BYTES); ++i) {
    if (HIGH_BYTES[i] != 0 && HIGH_BYTES[i] == c) return byte_at(i);
  }
  return std::nullopt;
}

struct IdnFree {
  void operator()(char* p) const { idn_free(p); }
};

}  // namespace

PdfDocPassword pdf_doc_password(std::string_view utf8) {
  PdfDocPassword out{{}, true};
  for (char32_t c : detail::decode_utf8_lossy(utf8)) {
    // Ill-formed UTF-8 decodes to U+FFFD, which has no byte either.
    if (const auto b = pdf_doc_byte(c)) {
      if (out.bytes.size() < MAX_PASSWORD_BYTES_R4) out.bytes.push_back(*b);
    } else {
      out.complete = false;
    }
  }
  return out;
}

std::array<std::uint8_t, 32> pad_password(ByteView password) {
  std::array<std::uint8_t, 32> out;
  const std::size_t k = std::min(password.size(), out.size());
  std::copy_n(password.begin(), k, out.begin());
  std::copy_n(PASSWORD_PADDING.begin(), out.size() - k, out.begin() + k);
  return out;
}

Bytes saslprep_password(std::string_view utf8) {
  Bytes out;
  // stringprep reads a C string; an embedded NUL is a control character that
  // SASLprep prohibits anyway.
  const bool has_nul = utf8.find('\0') != std::string_view::npos;
  if (!has_nul) {
    const std::string input(utf8);
    char* prepared = nullptr;
    // Flags 0 allow unassigned code points; the same mode serves setting and
    // checking a password, so a password we set always opens the file.
    const int rc = stringprep_profile(input.c_str(), &prepared, "SASLprep",
                                      static_cast<Stringprep_profile_flags>(0));
    std::unique_ptr<char, IdnFree> owned(prepared);
    if (rc == STRINGPREP_OK && prepared != nullptr) {
      const std::string_view p(prepared);
      out.assign(p.begin(), p.end());
    } else {
      out.assign(utf8.begin(), utf8.end());
    }
  } else {
    out.assign(utf8.begin(), utf8.end());
  }
  if (out.size() > MAX_PASSWORD_BYTES_R6) out.resize(MAX_PASSWORD_BYTES_R6);
  return out;
}

Bytes prepare_password(Algorithm algorithm, std::string_view utf8) {
  if (algorithm == Algorithm::Aes256) return saslprep_password(utf8);
  const auto padded = pad_password(pdf_doc_password(utf8).bytes);
  return Bytes(padded.begin(), padded.end());
}

}  // namespace quill::crypt
