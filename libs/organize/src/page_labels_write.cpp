#include <algorithm>
#include <cctype>
#include <limits>

#include <cos/page_label_numerals.hpp>
#include <cos/text_string.hpp>
#include <fmt/format.h>

#include "organize/limits.hpp"
#include "organize/object_edit.hpp"
#include "organize/page_labels.hpp"
#include "organize/page_tree.hpp"

namespace quill::organize {

namespace {

constexpr std::uint64_t max_u32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::string_view label_too_long = "a label exceeds 1024 UTF-8 bytes";

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::uint64_t decimal_digits(std::uint64_t n) {
  std::uint64_t digits = 1;
  while (n >= 10) n /= 10, ++digits;
  return digits;
}

// Length of the roman numeral of n: the thousands as m's, then the
// hundreds, tens and units digits.
constexpr std::uint64_t roman_digit_length[10] = {0, 1, 2, 3, 2, 1, 2, 3, 4, 2};
std::uint64_t roman_length(std::uint64_t n) {
  return n / 1000 + roman_digit_length[(n / 100) % 10] + roman_digit_length[(n / 10) % 10] +
         roman_digit_length[n % 10];
}

// The longest roman numeral among lo..=hi (lo <= hi). The thousands count
// only grows; below them the longest three-digit tail (888, length 12) is
// taken where the range allows it, else the numbers near the ends are tried.
std::uint64_t longest_roman(std::uint64_t lo, std::uint64_t hi) {
  std::uint64_t best = 0;
  std::uint64_t lo_k = lo / 1000;
  std::uint64_t hi_k = hi / 1000;
  // Each thousand block holds the tails it covers; a full block reaches 888.
  auto block_best = [](std::uint64_t k, std::uint64_t from, std::uint64_t to) {
    // Longest tail among from..=to (0..999), scanned: at most 1000 numbers.
    std::uint64_t b = 0;
    for (std::uint64_t t = from; t <= to; ++t) b = std::max(b, roman_length(k * 1000 + t));
    return b;
  };
  if (lo_k == hi_k) return block_best(lo_k, lo % 1000, hi % 1000);
  best = std::max(best, block_best(lo_k, lo % 1000, 999));
  best = std::max(best, block_best(hi_k, 0, hi % 1000));
  if (hi_k - lo_k >= 2) best = std::max(best, (hi_k - 1) + 12);  // (hi_k - 1) thousands and 888
  return best;
}

std::string style_name(PageLabelStyle style) {
  switch (style) {
    case PageLabelStyle::Decimal: return "D";
    case PageLabelStyle::UpperRoman: return "R";
    case PageLabelStyle::LowerRoman: return "r";
    case PageLabelStyle::UpperLetters: return "A";
    case PageLabelStyle::LowerLetters: return "a";
    case PageLabelStyle::NoNumber: break;
  }
  return {};
}

}  // namespace

Result<std::string> format_label_number(PageLabelStyle style, std::uint32_t number, std::size_t max_len) {
  std::string text;
  switch (style) {
    case PageLabelStyle::Decimal:
      text = fmt::format("{}", number);
      break;
    case PageLabelStyle::LowerRoman:
    case PageLabelStyle::UpperRoman: {
      auto numeral = cos::page_labels::roman_numeral(number, max_len);
      if (!numeral) return std::unexpected(page_label_failure(label_too_long));
      text = style == PageLabelStyle::UpperRoman ? upper(std::move(*numeral)) : std::move(*numeral);
      break;
    }
    case PageLabelStyle::LowerLetters:
    case PageLabelStyle::UpperLetters: {
      std::uint64_t k = number == 0 ? 0 : number - 1;
      std::uint64_t repeat = k / 26 + 1;
      if (repeat > max_len) return std::unexpected(page_label_failure(label_too_long));
      char letter = static_cast<char>((style == PageLabelStyle::UpperLetters ? 'A' : 'a') + k % 26);
      text.assign(static_cast<std::size_t>(repeat), letter);
      break;
    }
    case PageLabelStyle::NoNumber:
      return std::string();
  }
  if (text.size() > max_len) return std::unexpected(page_label_failure(label_too_long));
  return text;
}

std::string label_number_text(PageLabelStyle style, std::uint32_t number) {
  auto text = format_label_number(style, number, limits::label_bytes);
  return text ? std::move(*text) : fmt::format("{}", number);
}

bool has_repeated_start(std::span<const PageLabelRange> sorted) {
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i].start == sorted[i - 1].start) return true;
  return false;
}

Result<void> check_label_lengths(std::span<const PageLabelRange> sorted, std::uint64_t page_count) {
  if (page_count == 0 || sorted.empty()) return {};
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const PageLabelRange& range = sorted[i];
    if (range.start > page_count - 1 || range.style == PageLabelStyle::NoNumber) continue;
    std::uint64_t last_page = page_count - 1;
    if (i + 1 < sorted.size()) last_page = std::min(last_page, sorted[i + 1].start - 1);
    if (range.prefix.size() > limits::label_prefix_bytes)
      return std::unexpected(page_label_failure("a prefix exceeds 1024 UTF-8 bytes"));
    std::uint64_t span = last_page - range.start;
    std::uint64_t last = span > std::numeric_limits<std::uint64_t>::max() - range.first
                             ? std::numeric_limits<std::uint64_t>::max()
                             : range.first + span;
    std::uint64_t e = std::min(last, max_u32);
    std::uint64_t longest = 0;
    switch (range.style) {
      case PageLabelStyle::Decimal: longest = decimal_digits(e); break;
      case PageLabelStyle::UpperLetters:
      case PageLabelStyle::LowerLetters: longest = (e == 0 ? 0 : (e - 1)) / 26 + 1; break;
      case PageLabelStyle::UpperRoman:
      case PageLabelStyle::LowerRoman: longest = longest_roman(range.first, e); break;
      case PageLabelStyle::NoNumber: break;
    }
    if (range.prefix.size() + longest > limits::label_bytes) return std::unexpected(page_label_failure(label_too_long));
    if (last > max_u32) return std::unexpected(page_label_failure("a page number overflows"));
  }
  return {};
}

Result<void> write_page_labels(cos::Document& document, std::span<const PageLabelRange> ranges) {
  if (auto root = pages_root(document); !root) return std::unexpected(root.error());
  const cos::Object* root_entry = document.trailer.get("Root");
  if (!root_entry || !root_entry->is_reference()) return std::unexpected(Error::no_page_tree());
  cos::ObjectId catalog_id = *root_entry->as_reference();

  if (ranges.empty()) {
    cos::Object catalog = document.get_object(catalog_id.number)->clone();
    cos::Dictionary* dict = dictionary_of(catalog);
    if (!dict) return std::unexpected(Error::not_a_dictionary(catalog_id));
    dict->remove("PageLabels");
    document.set_object(catalog_id.number, catalog_id.generation, std::move(catalog));
    return {};
  }
  if (ranges.size() >= limits::label_ranges)
    return std::unexpected(page_label_failure("the number tree has too many entries"));
  for (const PageLabelRange& range : ranges) {
    if (range.first == 0 || range.start > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::unexpected(page_label_failure("range starts and first numbers must be valid positive PDF integers"));
    if (range.prefix.size() > limits::label_prefix_bytes)
      return std::unexpected(page_label_failure("a prefix exceeds 1024 UTF-8 bytes"));
    if (auto text = format_label_number(range.style, range.first, limits::label_bytes - range.prefix.size()); !text)
      return std::unexpected(text.error());
  }
  std::vector<PageLabelRange> sorted(ranges.begin(), ranges.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const PageLabelRange& a, const PageLabelRange& b) { return a.start < b.start; });
  if (has_repeated_start(sorted)) return std::unexpected(page_label_failure("range start pages must be unique"));
  auto count = page_count(document);
  if (!count) return std::unexpected(count.error());
  if (auto r = check_label_lengths(sorted, *count); !r) return r;
  // The catalog must take the entry: tested before any object is created.
  if (!dictionary_of(*document.get_object(catalog_id.number)))
    return std::unexpected(Error::not_a_dictionary(catalog_id));

  cos::Array nums;
  nums.reserve(sorted.size() * 2);
  for (const PageLabelRange& range : sorted) {
    cos::Dictionary label;
    if (range.style != PageLabelStyle::NoNumber) label.set("S", cos::Object::new_name(style_name(range.style)));
    if (!range.prefix.empty()) label.set("P", cos::text_string_object(range.prefix));
    if (range.first != 1) label.set("St", cos::Object(static_cast<std::int64_t>(range.first)));
    std::uint32_t number = document.add_object(cos::Object(std::move(label)));
    nums.push_back(cos::Object(static_cast<std::int64_t>(range.start)));
    nums.push_back(cos::Object::reference(number, 0));
  }
  cos::Dictionary tree;
  tree.set("Nums", cos::Object(std::move(nums)));
  std::uint32_t tree_number = document.add_object(cos::Object(std::move(tree)));
  return set_object_entry(document, catalog_id, "PageLabels", cos::Object::reference(tree_number, 0));
}

}  // namespace quill::organize
