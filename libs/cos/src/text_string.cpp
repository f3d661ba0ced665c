#include "cos/text_string.hpp"

#include "cos/utf8.hpp"

#include <array>

namespace quill::cos {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// PDFDocEncoding where it departs from Latin-1: 0x18-0x1F and 0x80-0xA0.
constexpr std::array<char32_t, 8> kLow = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr std::array<char32_t, 33> kHigh = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, kReplacement, 0x20AC};

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t at = i;
    // A malformed sequence reads as U+FFFD and consumes one byte; a real
    // U+FFFD takes three.
    if (utf8::next(s, i) == utf8::replacement && i - at == 1) return false;
  }
  return true;
}

void append_utf16be(std::string& out, std::string_view s) {
  std::size_t units = s.size() / 2;  // an odd last byte is ignored
  auto unit = [&](std::size_t k) -> char32_t {
    return (static_cast<unsigned char>(s[2 * k]) << 8) | static_cast<unsigned char>(s[2 * k + 1]);
  };
  for (std::size_t k = 0; k < units;) {
    char32_t u = unit(k++);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (k < units) {
        char32_t lo = unit(k);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          ++k;
          append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
          continue;
        }
      }
      append_utf8(out, kReplacement);  // the following unit is read afresh
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      append_utf8(out, kReplacement);
    } else {
      append_utf8(out, u);
    }
  }
}

void strip_leading_bom(std::string& s) {
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  std::size_t n = 0;
  while (s.compare(n, kBom.size(), kBom) == 0) n += kBom.size();
  s.erase(0, n);
}

}  // namespace

void append_utf8(std::string& out, char32_t c) { utf8::append(out, c); }

char32_t pdf_doc_encoding_char(unsigned char byte) {
  if (byte >= 0x18 && byte <= 0x1F) return kLow[byte - 0x18];
  if (byte >= 0x80 && byte <= 0xA0) return kHigh[byte - 0x80];
  return byte;
}

Bytes encode_text_string(std::string_view text) {
  bool plain = true;
  for (unsigned char c : text)
    if (!((c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\n' || c == '\r')) plain = false;
  if (plain) return Bytes(text);

  Bytes out = "\xFE\xFF";
  auto put = [&](char32_t u) {
    out += static_cast<char>(u >> 8);
    out += static_cast<char>(u & 0xFF);
  };
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = utf8::next(text, i);
    if (c > 0xFFFF) {
      c -= 0x10000;
      put(0xD800 + (c >> 10));
      put(0xDC00 + (c & 0x3FF));
    } else {
      put(c);
    }
  }
  return out;
}

Object text_string_object(std::string_view text) { return Object(String{encode_text_string(text), StringForm::Literal}); }

std::string decode_text_string(std::string_view bytes) {
  std::string out;
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
    append_utf16be(out, bytes.substr(2));
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    out = utf8::lossy(bytes.substr(3));
  } else {
    bool high = false;
    for (unsigned char c : bytes) high |= c >= 0x80;
    if (high && valid_utf8(bytes)) {
      out.assign(bytes);
    } else {
      for (unsigned char c : bytes) append_utf8(out, pdf_doc_encoding_char(c));
    }
  }
  strip_leading_bom(out);
  return out;
}

}  // namespace quill::cos
