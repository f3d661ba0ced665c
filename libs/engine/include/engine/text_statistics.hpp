#pragma once
// Word and character counts of one page's text for the word count tool.
// Pure; any thread (each thread keeps its own word-boundary iterator).

#include <cstdint>
#include <string_view>

namespace quill::engine {

struct TextStatistics {
  std::uint64_t words = 0;       // UAX #29 word segments holding a letter or number
  std::uint64_t characters = 0;  // code points
  std::uint64_t characters_without_spaces = 0;  // code points not White_Space
  friend bool operator==(const TextStatistics&, const TextStatistics&) = default;
};

TextStatistics text_statistics(std::string_view utf8);

}  // namespace quill::engine
