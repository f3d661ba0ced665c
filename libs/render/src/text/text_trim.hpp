// Trimming characters from both ends of UTF-8 text.
#pragma once

#include <string>
#include <string_view>

#include <cos/utf8.hpp>

namespace quill::render {

// `text` without the characters for which `drop` holds at either end; a
// malformed byte reads as U+FFFD.
template <class Predicate>
std::string trim_text(std::string_view text, Predicate drop) {
  std::size_t start = text.size();  // start of the first character kept
  std::size_t end = 0;              // end of the last character kept
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t c = cos::utf8::next(text, pos);
    if (drop(c)) continue;
    if (start == text.size()) start = at;
    end = pos;
  }
  if (start >= end) return std::string();
  return std::string(text.substr(start, end - start));
}

}  // namespace quill::render
