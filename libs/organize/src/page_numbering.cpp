#include <limits>

#include "organize/limits.hpp"
#include "organize/page_labels.hpp"
#include "organize/page_tree.hpp"

namespace quill::organize {

namespace {

constexpr std::uint64_t max_u32 = std::numeric_limits<std::uint32_t>::max();

// The earlier range's numbering runs on into the later one.
bool continues_into(const PageLabelRange& earlier, const PageLabelRange& later) {
  if (earlier.style != later.style || earlier.prefix != later.prefix) return false;
  std::uint64_t distance = later.start - earlier.start;
  if (distance > max_u32) return false;
  std::uint64_t sum = earlier.first + distance;
  return sum <= max_u32 && sum == later.first;
}

}  // namespace

std::vector<PageLabelRange> ranges_before(std::span<const PageLabelRange> ranges, std::uint64_t page) {
  std::vector<PageLabelRange> out;
  for (const auto& range : ranges)
    if (range.start < page) out.push_back(range);
  return out;
}

void append_ranges_after(std::vector<PageLabelRange>& out, std::span<const PageLabelRange> ranges, std::uint64_t page) {
  for (const auto& range : ranges)
    if (range.start > page + 1) out.push_back(range);
}

PageLabelRange range_at_page(std::span<const PageLabelRange> ranges, std::uint64_t page) {
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
    if (it->start <= page) return *it;
  return default_label_range();
}

Result<std::uint32_t> continue_range_at(const PageLabelRange& range, std::uint64_t page) {
  if (range.style == PageLabelStyle::NoNumber) return range.first;
  if (page < range.start || page - range.start > max_u32)
    return std::unexpected(page_label_failure("a page number is too large"));
  std::uint64_t number = range.first + (page - range.start);
  if (number > max_u32) return std::unexpected(page_label_failure("a page number overflows"));
  return static_cast<std::uint32_t>(number);
}

Result<void> number_pages(cos::Document& document, std::uint64_t first_page, std::uint64_t last_page,
                          PageLabelStyle style, std::string_view prefix, std::uint32_t first_number) {
  if (prefix.size() > limits::label_prefix_bytes)
    return std::unexpected(page_label_failure("a prefix exceeds 1024 UTF-8 bytes"));
  auto pages = page_tree_walk(document);
  if (!pages) return std::unexpected(pages.error());
  std::uint64_t count = pages->size();
  if (last_page >= count) return std::unexpected(Error::page_out_of_range(last_page));
  if (first_page > last_page) return std::unexpected(Error::page_out_of_range(first_page));

  auto current = read_page_labels(document);
  if (!current) return std::unexpected(current.error());
  if (current->empty() || current->front().start != 0) current->insert(current->begin(), default_label_range());

  std::vector<PageLabelRange> spliced = ranges_before(*current, first_page);
  spliced.push_back(PageLabelRange{std::string(prefix), first_page, first_number == 0 ? 1u : first_number, style});
  if (last_page + 1 < count) {
    PageLabelRange before = range_at_page(*current, last_page + 1);
    auto number = continue_range_at(before, last_page + 1);
    if (!number) return std::unexpected(number.error());
    spliced.push_back(PageLabelRange{before.prefix, last_page + 1, *number, before.style});
    append_ranges_after(spliced, *current, last_page);
  }

  std::vector<PageLabelRange> merged;
  for (auto& range : spliced)
    if (merged.empty() || !continues_into(merged.back(), range)) merged.push_back(std::move(range));
  if (merged.size() == 1 && merged.front() == default_label_range()) merged.clear();
  return write_page_labels(document, merged);
}

}  // namespace quill::organize
