#include "ocr/alphabet.hpp"

#include "cos/utf8.hpp"

namespace quill::ocr {

std::string alphabet_whitelist() {
  std::string out;
  for (char32_t c : recognition_alphabet) cos::utf8::append(out, c);
  return out;
}

}  // namespace quill::ocr
