#include "cos/page_label_numerals.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace quill::cos::page_labels {
namespace {

constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();
constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();

struct Case {
  std::uint64_t n;
  std::size_t max_len;
  std::optional<std::string> expected;
};

TEST(RomanNumeral, Table) {
  const Case cases[] = {
      {0, 1024, ""},
      {1, 1024, "i"},
      {4, 1024, "iv"},
      {9, 1024, "ix"},
      {14, 1024, "xiv"},
      {40, 1024, "xl"},
      {90, 1024, "xc"},
      {400, 1024, "cd"},
      {1994, 1024, "mcmxciv"},
      {3999, 1024, "mmmcmxcix"},
      {4000, 1024, "mmmm"},
      // The cap: max_len 3.
      {3, 3, "iii"},
      {8, 3, std::nullopt},  // viii
      {4, 3, "iv"},
      {0, 0, ""},
      {1, 0, std::nullopt},
      // 1024 m fit exactly; one more letter does not.
      {1'024'000, 1024, std::string(1024, 'm')},
      {1'024'001, 1024, std::nullopt},
      {1'023'999, 1024, std::nullopt},
      // A max_len above 1024 behaves like 1024.
      {1'024'000, unlimited, std::string(1024, 'm')},
      {1'024'001, 5000, std::nullopt},
      // Huge numbers are refused before anything is built.
      {u64_max, unlimited, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roman_numeral(c.n, c.max_len), c.expected) << c.n << " / " << c.max_len;
  }
}

TEST(Letters, Table) {
  const Case cases[] = {
      {0, 1024, "a"},
      {1, 1024, "a"},
      {26, 1024, "z"},
      {27, 1024, "aa"},
      {52, 1024, "zz"},
      {53, 1024, "aaa"},
      {52, 2, "zz"},
      {53, 2, std::nullopt},
      {1, 0, std::nullopt},
      {26 * 1024, 1024, std::string(1024, 'z')},
      {26 * 1024 + 1, 1024, std::nullopt},
      {26 * 1024 + 1, unlimited, std::nullopt},
      {u64_max, unlimited, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(letters(c.n, c.max_len), c.expected) << c.n << " / " << c.max_len;
  }
}

}  // namespace
}  // namespace quill::cos::page_labels
