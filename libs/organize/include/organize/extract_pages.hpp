#pragma once
// New documents made of chosen pages of an open one (extracting, splitting
// into parts), and the page ranges of a split plan. The source is only read.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <cos/document.hpp>

#include "organize/error.hpp"

namespace quill::organize {

// The Info keys an extracted document keeps.
inline constexpr std::array<std::string_view, 4> EXTRACT_INFO_KEYS = {"Title", "Author", "Subject", "Keywords"};

struct SplitEveryN {
  std::uint64_t n = 1;  // 0 counts as 1
};
struct SplitAtPages {
  std::vector<std::uint64_t> pages;  // first pages of new parts, any order
};
using SplitPlan = std::variant<SplitEveryN, SplitAtPages>;

// [start, end) zero-based.
using PageRange = std::pair<std::uint64_t, std::uint64_t>;

// The listed pages in the given order (repeats make separate copies) with
// their annotations, fields and layers, the title, author, subject and
// keywords, the production properties, and XObject dictionaries pruned to
// what the pages draw. Nothing else of the document level follows.
Result<cos::Document> extract_pages(const cos::Document& source, const std::vector<std::uint64_t>& pages);
std::vector<PageRange> split_ranges(std::uint64_t page_count, const SplitPlan& plan);

}  // namespace quill::organize
