// The embedded encoding CMap of a Type0 font: how string bytes split into
// codes (codespace ranges) and which CID each code selects. The parser never
// fails; it keeps what it understood.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/interval_index.hpp"

namespace quill::fonts {

struct CodespaceRange {
  std::string low;   // bytes
  std::string high;  // bytes, as many as low
  std::uint64_t length = 0;
  friend bool operator==(const CodespaceRange&, const CodespaceRange&) = default;
};

// A cidrange entry, or a cidchar entry with low equal to high.
struct CidRange {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  std::uint32_t first_cid = 0;
  friend bool operator==(const CidRange&, const CidRange&) = default;
};

struct EncodingCmap {
  std::vector<CodespaceRange> codespace;  // by length, shortest first, stable
  std::vector<CidRange> cid_ranges;       // in file order
  IntervalIndex cid_range_index;          // over cid_ranges, the earliest winning
};

EncodingCmap parse_encoding_cmap(std::string_view bytes);

}  // namespace quill::fonts
