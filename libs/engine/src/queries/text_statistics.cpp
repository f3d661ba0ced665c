#include "engine/text_statistics.hpp"

#include <vector>

#include <cos/utf8.hpp>
#include <unicode/uchar.h>

namespace quill::engine {

namespace {

// The word boundary rules of Unicode Standard Annex #29 without tailoring,
// over the Word_Break property of ICU's character data. (ICU's own break
// iterator is tailored: it keeps a colon from joining letters.)

struct Unit {
  char32_t c;
  UWordBreakValues wb;
};

bool ignorable(UWordBreakValues wb) { return wb == U_WB_EXTEND || wb == U_WB_FORMAT || wb == U_WB_ZWJ; }
bool newline(UWordBreakValues wb) { return wb == U_WB_NEWLINE || wb == U_WB_CR || wb == U_WB_LF; }
bool ah_letter(int wb) { return wb == U_WB_ALETTER || wb == U_WB_HEBREW_LETTER; }
bool mid_num_let_q(int wb) { return wb == U_WB_MIDNUMLET || wb == U_WB_SINGLE_QUOTE; }

// The unit a rule sees at or before `i`: a run of Extend, Format and ZWJ
// belongs to the character before it (rule 4), unless that is a line break
// or the start.
std::ptrdiff_t base_before(const std::vector<Unit>& units, std::ptrdiff_t i) {
  while (i > 0 && ignorable(units[i].wb) && !newline(units[i - 1].wb)) --i;
  return i;
}

int class_at(const std::vector<Unit>& units, std::ptrdiff_t i) { return i < 0 ? -1 : units[i].wb; }

int next_after(const std::vector<Unit>& units, std::size_t i) {
  ++i;
  while (i < units.size() && ignorable(units[i].wb)) ++i;
  return i < units.size() ? units[i].wb : -1;
}

bool breaks_before(const std::vector<Unit>& units, std::size_t i) {
  const UWordBreakValues a = units[i - 1].wb, b = units[i].wb;
  if (a == U_WB_CR && b == U_WB_LF) return false;                                        // 3
  if (newline(a) || newline(b)) return true;                                             // 3a, 3b
  if (a == U_WB_ZWJ && u_hasBinaryProperty(static_cast<UChar32>(units[i].c), UCHAR_EXTENDED_PICTOGRAPHIC))
    return false;                                                                        // 3c
  if (a == U_WB_WSEGSPACE && b == U_WB_WSEGSPACE) return false;                          // 3d
  if (ignorable(b)) return false;                                                        // 4

  const std::ptrdiff_t p = base_before(units, static_cast<std::ptrdiff_t>(i) - 1);
  const int left = class_at(units, p);
  const int before_left = p > 0 ? class_at(units, base_before(units, p - 1)) : -1;
  const int right = b;
  const int after_right = next_after(units, i);

  if (ah_letter(left) && ah_letter(right)) return false;                                                    // 5
  if (ah_letter(left) && (right == U_WB_MIDLETTER || mid_num_let_q(right)) && ah_letter(after_right))
    return false;                                                                                           // 6
  if (ah_letter(before_left) && (left == U_WB_MIDLETTER || mid_num_let_q(left)) && ah_letter(right))
    return false;                                                                                           // 7
  if (left == U_WB_HEBREW_LETTER && right == U_WB_SINGLE_QUOTE) return false;                               // 7a
  if (left == U_WB_HEBREW_LETTER && right == U_WB_DOUBLE_QUOTE && after_right == U_WB_HEBREW_LETTER)
    return false;                                                                                           // 7b
  if (before_left == U_WB_HEBREW_LETTER && left == U_WB_DOUBLE_QUOTE && right == U_WB_HEBREW_LETTER)
    return false;                                                                                           // 7c
  if (left == U_WB_NUMERIC && right == U_WB_NUMERIC) return false;                                          // 8
  if (ah_letter(left) && right == U_WB_NUMERIC) return false;                                               // 9
  if (left == U_WB_NUMERIC && ah_letter(right)) return false;                                               // 10
  if (before_left == U_WB_NUMERIC && (left == U_WB_MIDNUM || mid_num_let_q(left)) && right == U_WB_NUMERIC)
    return false;                                                                                           // 11
  if (left == U_WB_NUMERIC && (right == U_WB_MIDNUM || mid_num_let_q(right)) && after_right == U_WB_NUMERIC)
    return false;                                                                                           // 12
  if (left == U_WB_KATAKANA && right == U_WB_KATAKANA) return false;                                        // 13
  if ((ah_letter(left) || left == U_WB_NUMERIC || left == U_WB_KATAKANA || left == U_WB_EXTENDNUMLET) &&
      right == U_WB_EXTENDNUMLET)
    return false;                                                                                           // 13a
  if (left == U_WB_EXTENDNUMLET && (ah_letter(right) || right == U_WB_NUMERIC || right == U_WB_KATAKANA))
    return false;                                                                                           // 13b
  if (left == U_WB_REGIONAL_INDICATOR && right == U_WB_REGIONAL_INDICATOR) {                                // 15, 16
    std::size_t run = 0;
    for (std::ptrdiff_t q = p; q >= 0 && units[q].wb == U_WB_REGIONAL_INDICATOR;
         q = q > 0 ? base_before(units, q - 1) : -1)
      ++run;
    return run % 2 == 0;
  }
  return true;                                                                                              // 999
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_alphanumeric(char32_t c) {
  const auto u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
  const int8_t type = u_charType(u);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

}  // namespace

TextStatistics text_statistics(std::string_view utf8) {
  TextStatistics stats;
  for (char byte : utf8) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++stats.characters;
  }
  std::vector<Unit> units;
  units.reserve(stats.characters);
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = cos::utf8::next(utf8, pos);
    if (!is_white_space(c)) ++stats.characters_without_spaces;
    units.push_back(
        {c, static_cast<UWordBreakValues>(u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_WORD_BREAK))});
  }
  bool counts = false;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (i > 0 && breaks_before(units, i)) {
      if (counts) ++stats.words;
      counts = false;
    }
    counts = counts || is_alphanumeric(units[i].c);
  }
  if (counts) ++stats.words;
  return stats;
}

}  // namespace quill::engine
