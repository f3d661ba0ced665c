// Find on a page: the query against the page text as a reader sees it, units
// joined into words and lines and every run of white space one space.
#include <vector>

#include "render/page_text.hpp"
#include "render/search_folding.hpp"
#include "text/unicode_text.hpp"

namespace quill::render {
namespace {

bool is_word_character(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  return unicode::is_alphabetic(c) || unicode::is_numeric(c);
}

// The needle's failure function: for each prefix, the length of its longest
// proper border.
std::vector<std::size_t> failure_function(const std::vector<char32_t>& needle) {
  std::vector<std::size_t> fail(needle.size(), 0);
  std::size_t k = 0;
  for (std::size_t i = 1; i < needle.size(); ++i) {
    while (k > 0 && needle[i] != needle[k]) k = fail[k - 1];
    if (needle[i] == needle[k]) ++k;
    fail[i] = k;
  }
  return fail;
}

}  // namespace

std::vector<TextHit> PageText::find_text(std::string_view query, bool case_sensitive, bool whole_words,
                                         std::size_t max_hits) const {
  std::vector<TextHit> hits;
  if (max_hits == 0) return hits;

  const std::string key = case_sensitive ? std::string(query) : fold_text_for_search(query);
  std::vector<char32_t> needle;
  bool gap = false;
  for (std::size_t pos = 0; pos < key.size();) {
    const char32_t c = unicode::next_code_point(key, pos);
    if (unicode::is_white_space(c)) {
      gap = !needle.empty();
      continue;
    }
    if (gap) needle.push_back(U' ');
    gap = false;
    needle.push_back(c);
  }
  if (needle.empty()) return hits;

  // Each character remembers its unit; a separating space the unit after it.
  std::vector<char32_t> chars;
  std::vector<std::size_t> units;
  const auto push = [&](char32_t c, std::size_t unit) {
    chars.push_back(c);
    units.push_back(unit);
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0 && !chars.empty() && chars.back() != U' ') {
      const bool flagged = i < space_before.size() && space_before[i];
      const bool new_line = i < word_line.size() && word_line[i] != word_line[i - 1];
      if (flagged || new_line) push(U' ', i);
    }
    const std::string folded = case_sensitive ? std::string() : fold_text_for_search(words[i].text);
    const std::string_view text = case_sensitive ? std::string_view(words[i].text) : std::string_view(folded);
    for (std::size_t pos = 0; pos < text.size();) {
      const char32_t c = unicode::next_code_point(text, pos);
      if (unicode::is_white_space(c)) {
        if (chars.empty() || chars.back() != U' ') push(U' ', i);
      } else {
        push(c, i);
      }
    }
  }
  if (chars.size() < needle.size()) return hits;

  const std::vector<std::size_t> fail = failure_function(needle);
  const std::size_t m = needle.size();
  std::size_t state = 0;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    while (state > 0 && chars[k] != needle[state]) state = fail[state - 1];
    if (chars[k] == needle[state]) ++state;
    if (state < m) continue;
    const std::size_t s = k + 1 - m;
    const bool refused = whole_words && ((s > 0 && is_word_character(chars[s - 1])) ||
                                         (k + 1 < chars.size() && is_word_character(chars[k + 1])));
    if (refused) {
      state = fail[m - 1];
      continue;
    }
    hits.push_back(TextHit{units[s], units[k] + 1});
    if (hits.size() == max_hits) break;
    state = 0;
  }
  return hits;
}

}  // namespace quill::render
