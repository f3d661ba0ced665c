// The text each code of a font stands for: ToUnicode mappings and the text
// implied by a simple font's encoding. Filled once while a font loads, then
// read-only; safe to read from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fonts/interval_index.hpp"

namespace quill::fonts {

// A bfrange whose destination is one string: code low + k reads as the
// destination with its last UTF-16 unit increased by k.
struct UnicodeRange {
  std::vector<std::uint16_t> base;  // at most 256 units
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  std::uint32_t order = 0;  // position among the CMap's definitions, from 1

  // The text of one code of the range (a code below low reads as low).
  std::string text_for(std::uint32_t code) const;
};

struct SingleMapping {
  std::uint32_t order = 0;
  std::string text;
};

inline constexpr std::uint32_t no_range = 0xFFFFFFFF;

struct UnicodeMap {
  std::vector<UnicodeRange> ranges;
  IntervalIndex range_index;  // over ranges, the latest winning
  // For each code below its length (at most 65,536): the winning range, or no_range.
  std::vector<std::uint32_t> dense_ranges;
  // Bit c set when code c (below 65,536) has an entry in singles.
  std::vector<std::uint64_t> single_bits;
  std::unordered_map<std::uint32_t, std::string> encoding_text;
  std::unordered_map<std::uint32_t, SingleMapping> singles;

  // The text of a code: of a single and a range defined for it, the later
  // definition; then the range; then the encoding text.
  std::optional<std::string> lookup(std::uint32_t code) const;

  // Rebuilds range_index, dense_ranges and single_bits from ranges and singles.
  void rebuild_indexes();
};

// ceil(n/2) big-endian units of a destination string, at most 256; an odd
// last byte is the high byte of a last unit.
std::vector<std::uint16_t> utf16be_units(std::string_view bytes);
// Those units decoded as UTF-16 (UTF-8 out), each unpaired surrogate as U+FFFD.
std::string utf16be_text(std::string_view bytes);

}  // namespace quill::fonts
