#include "cos/page_label_numerals.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace quill::cos::page_labels {
namespace {

struct RomanRow {
  std::uint64_t value;
  std::string_view symbols;
};

constexpr std::array<RomanRow, 13> roman_rows = {{
    {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
    {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"},
}};

}  // namespace

std::optional<std::string> roman_numeral(std::uint64_t number, std::size_t max_len) {
  const std::size_t cap = std::min(max_len, max_numeral_len);
  std::string out;
  std::uint64_t n = number;
  for (const RomanRow& row : roman_rows) {
    const std::uint64_t k = n / row.value;
    if (k == 0) continue;
    const std::size_t space = cap - std::min(cap, out.size());
    // k * length > space, without multiplying (k can be near 2^64 / 1000).
    if (k > space / row.symbols.size()) return std::nullopt;
    for (std::uint64_t i = 0; i < k; ++i) out += row.symbols;
    n %= row.value;
  }
  return out;
}

std::optional<std::string> letters(std::uint64_t n, std::size_t max_len) {
  const std::size_t cap = std::min(max_len, max_numeral_len);
  const std::uint64_t k = n == 0 ? 0 : n - 1;
  const std::uint64_t repeats = k / 26;
  if (repeats >= cap) return std::nullopt;
  return std::string(static_cast<std::size_t>(repeats) + 1, static_cast<char>('a' + k % 26));
}

}  // namespace quill::cos::page_labels
