#pragma once
// Readers of typed view values: a zoom percentage, a page layout name, a page
// number and a list of pages. The zoom field, the named options and the
// settings all read through these. Pure functions.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/print/print_error.hpp"

namespace quill::ui {

inline constexpr std::size_t kMaxPageListText = 16384;
inline constexpr std::uint64_t kPageListBudget = 1'000'000;

struct LayoutFlags {
  bool two_page = false;
  bool continuous = false;
  friend bool operator==(const LayoutFlags&, const LayoutFlags&) = default;
};

// "150", "150%", " 150 %%" -> 1.5; none unless the number is above 0 and finite.
std::optional<float> parse_zoom_percent(std::string_view text);
// "single", "continuous", "two-up", "two-page", "two-up-single" (trimmed, ASCII case ignored).
std::optional<LayoutFlags> parse_page_layout(std::string_view text);
// The settings' name for a layout.
std::string_view page_layout_name(LayoutFlags layout);
// A one-based page number ("+" allowed) -> zero-based index.
std::expected<std::uint64_t, print::PrintError> parse_page_number(std::string_view text, std::uint64_t page_count);
// "1-3, 6;8" -> sorted distinct zero-based indexes.
std::expected<std::vector<std::uint64_t>, print::PrintError> parse_page_selection(std::string_view text,
                                                                                  std::uint64_t page_count);

}  // namespace quill::ui
