#pragma once
// Page labels: the catalog's /PageLabels number tree read as a list of
// ranges (within hard limits on size, depth, reference chains and prefix
// lengths), written back as one flat tree, and the number part of a label
// formatted. Reading and writing are all-or-nothing.
//
// Every failure of this file is Failed with "Page labels could not be
// processed: {detail}"; the text stays untranslated.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <cos/document.hpp>

#include "organize/error.hpp"

namespace quill::organize {

enum class PageLabelStyle : std::uint8_t {
  Decimal = 0,
  UpperRoman = 1,
  LowerRoman = 2,
  UpperLetters = 3,
  LowerLetters = 4,
  NoNumber = 5,
};

struct PageLabelRange {
  std::string prefix;       // UTF-8, at most 1024 bytes
  std::uint64_t start = 0;  // 0-based index of the range's first page
  std::uint32_t first = 1;  // number shown on that page, at least 1
  PageLabelStyle style = PageLabelStyle::Decimal;
  friend bool operator==(const PageLabelRange&, const PageLabelRange&) = default;
};

// The range for pages no range covers.
inline PageLabelRange default_label_range() { return PageLabelRange{}; }

// "Page labels could not be processed: {detail}".
Error page_label_failure(std::string_view detail);

// Sorted by start, starts unique (of equal starts the one met last wins).
// No catalog or no /PageLabels reads as an empty list.
Result<std::vector<PageLabelRange>> read_page_labels(const cos::Document& document);

// Replaces /PageLabels by a new one-node tree of exactly these ranges (any
// order, starts unique); an empty list removes it. Every check runs before
// the first object is created.
Result<void> write_page_labels(cos::Document& document, std::span<const PageLabelRange> ranges);

// The number part of a label, at most max_len bytes.
Result<std::string> format_label_number(PageLabelStyle style, std::uint32_t number, std::size_t max_len);
// For the numbering preview: format_label_number within 1024 bytes, else
// the decimal digits.
std::string label_number_text(PageLabelStyle style, std::uint32_t number);

// Checks, from digit counts, that no label of the sorted ranges on a
// document of `page_count` pages grows beyond 1024 bytes or past the
// largest page number.
Result<void> check_label_lengths(std::span<const PageLabelRange> sorted, std::uint64_t page_count);
bool has_repeated_start(std::span<const PageLabelRange> sorted);

// ---- Numbering pages ----

// Gives pages first..=last new labels and every other page the label it
// showed before. A refusal leaves the document unchanged.
Result<void> number_pages(cos::Document& document, std::uint64_t first_page, std::uint64_t last_page,
                          PageLabelStyle style, std::string_view prefix, std::uint32_t first_number);

std::vector<PageLabelRange> ranges_before(std::span<const PageLabelRange> ranges, std::uint64_t page);
void append_ranges_after(std::vector<PageLabelRange>& out, std::span<const PageLabelRange> ranges, std::uint64_t page);
PageLabelRange range_at_page(std::span<const PageLabelRange> ranges, std::uint64_t page);
Result<std::uint32_t> continue_range_at(const PageLabelRange& range, std::uint64_t page);

}  // namespace quill::organize
