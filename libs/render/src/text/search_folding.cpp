#include "render/search_folding.hpp"

#include "text/unicode_text.hpp"

namespace quill::render {

std::string fold_text_for_search(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      ++pos;
      out.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte));
      continue;
    }
    const char32_t c = unicode::next_code_point(text, pos);
    if (c == 0x03A3 || c == 0x03C2 || c == 0x03C3) {
      unicode::append_utf8(out, 0x03C3);
    } else if (c == 0x0130 || c == 0x0131) {
      out.push_back('i');
    } else if (c < 0xC0) {
      unicode::append_utf8(out, c);
    } else {
      unicode::append_utf8(out, unicode::to_lower(c));
    }
  }
  return out;
}

}  // namespace quill::render
