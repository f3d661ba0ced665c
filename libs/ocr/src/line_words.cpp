#include "ocr/line_words.hpp"

#include <algorithm>

#include "unicode_chars.hpp"

namespace quill::ocr {
namespace {

bool only_white_space(const std::string& text) {
  bool only = true;
  for_each_char(text, [&](char32_t c) { only = only && is_white_space(c); });
  return only;  // also for an empty text
}

}  // namespace

std::optional<Word> next_word(std::span<const RecognizedChar> line, std::size_t& pos) {
  while (pos < line.size()) {
    if (line[pos].text == " ") {
      ++pos;
      continue;
    }
    Word word;
    int left = line[pos].left, top = line[pos].top, right = line[pos].right, bottom = line[pos].bottom;
    for (; pos < line.size() && line[pos].text != " "; ++pos) {
      const RecognizedChar& c = line[pos];
      word.text += c.text;
      left = std::min(left, c.left);
      top = std::min(top, c.top);
      right = std::max(right, c.right);
      bottom = std::max(bottom, c.bottom);
    }
    if (only_white_space(word.text)) continue;
    word.left = static_cast<float>(left);
    word.top = static_cast<float>(top);
    word.right = static_cast<float>(right);
    word.bottom = static_cast<float>(bottom);
    return word;
  }
  return std::nullopt;
}

std::vector<Word> line_words(std::span<const RecognizedChar> line) {
  std::vector<Word> words;
  std::size_t pos = 0;
  while (auto word = next_word(line, pos)) words.push_back(std::move(*word));
  return words;
}

}  // namespace quill::ocr
