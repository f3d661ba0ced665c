#include "ui/chrome/view_parsers.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <set>
#include <string>

#include <cos/utf8.hpp>
#include <forms/unicode.hpp>

namespace quill::ui {

namespace {

using forms::unicode::trim;

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

struct LayoutName {
  std::string_view name;
  LayoutFlags layout;
};

constexpr std::array<LayoutName, 5> kLayouts{{
    {"single", {false, false}},
    {"continuous", {false, true}},
    {"two-up", {true, true}},
    {"two-page", {true, false}},
    {"two-up-single", {true, false}},
}};

std::string_view trim_end(std::string_view text) {
  const std::string_view t = trim(text);
  return text.substr(0, static_cast<std::size_t>(t.data() - text.data()) + t.size());
}

}  // namespace

std::optional<float> parse_zoom_percent(std::string_view text) {
  std::string_view t = trim(text);
  while (!t.empty() && t.back() == '%') t.remove_suffix(1);
  t = trim_end(t);
  if (t.empty()) return std::nullopt;
  float value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  if (!(value > 0) || !std::isfinite(value)) return std::nullopt;
  return value / 100.0f;
}

std::optional<LayoutFlags> parse_page_layout(std::string_view text) {
  const std::string name = ascii_lower(trim(text));
  for (const LayoutName& entry : kLayouts)
    if (entry.name == name) return entry.layout;
  return std::nullopt;
}

std::string_view page_layout_name(LayoutFlags layout) {
  if (layout.two_page) return layout.continuous ? "two-up" : "two-page";
  return layout.continuous ? "continuous" : "single";
}

std::expected<std::uint64_t, print::PrintError> parse_page_number(std::string_view text, std::uint64_t page_count) {
  std::string_view digits = trim(text);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::uint64_t number = 0;
  if (digits.empty() || digits.front() < '0' || digits.front() > '9')
    return std::unexpected(print::PrintError::not_a_page(std::string(text)));
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (ec != std::errc() || end != digits.data() + digits.size())
    return std::unexpected(print::PrintError::not_a_page(std::string(text)));
  if (number == 0 || number > page_count) return std::unexpected(print::PrintError::out_of_range(number, page_count));
  return number - 1;
}

std::expected<std::vector<std::uint64_t>, print::PrintError> parse_page_selection(std::string_view text,
                                                                                  std::uint64_t page_count) {
  if (text.size() > kMaxPageListText) {
    // The first 80 characters, never cutting one in half.
    std::size_t pos = 0;
    for (int n = 0; n < 80 && pos < text.size(); ++n) cos::utf8::next(text, pos);
    return std::unexpected(print::PrintError::not_a_page(std::string(text.substr(0, pos))));
  }
  if (trim(text).empty()) return std::vector<std::uint64_t>{};
  std::set<std::uint64_t> pages;
  std::uint64_t budget = kPageListBudget;
  std::size_t start = 0;
  while (true) {
    const std::size_t stop = text.find_first_of(";,", start);
    const std::string_view part = trim(text.substr(start, stop == std::string_view::npos ? stop : stop - start));
    const std::size_t dash = part.find('-');
    const std::string_view first_text = dash == std::string_view::npos ? part : part.substr(0, dash);
    const std::string_view last_text = dash == std::string_view::npos ? part : part.substr(dash + 1);
    const auto first = parse_page_number(first_text, page_count);
    if (!first) return std::unexpected(first.error());
    const auto last = parse_page_number(last_text, page_count);
    if (!last) return std::unexpected(last.error());
    const std::uint64_t low = std::min(*first, *last), high = std::max(*first, *last);
    const std::uint64_t count = high - low + 1;
    if (count > budget) return std::unexpected(print::PrintError::not_a_page(std::string(part)));
    budget -= count;
    for (std::uint64_t p = low; p <= high; ++p) pages.insert(p);
    if (stop == std::string_view::npos) break;
    start = stop + 1;
  }
  return std::vector<std::uint64_t>(pages.begin(), pages.end());
}

}  // namespace quill::ui
