// Cutting a recognised line into words at its space characters. Pure
// functions.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quill::ocr {

// One recognised character (a space separates words) with its pixel
// rectangle; y grows downwards.
struct RecognizedChar {
  std::string text;  // UTF-8, usually one character
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// A recognised word and its pixel rectangle in the recognised image.
struct Word {
  std::string text;  // UTF-8, exactly as recognised
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  friend bool operator==(const Word&, const Word&) = default;
};

// The next word at or after `pos`, which moves past it: the characters up to
// the next " ", joined, with the union of their rectangles. Runs that are
// empty or only white space are passed over. None at the end of the line.
std::optional<Word> next_word(std::span<const RecognizedChar> line, std::size_t& pos);

// Every word of the line in order.
std::vector<Word> line_words(std::span<const RecognizedChar> line);

}  // namespace quill::ocr
