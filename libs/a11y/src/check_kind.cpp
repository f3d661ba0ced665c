#include "a11y/check_kind.hpp"

#include <array>

namespace quill::a11y {

namespace {

constexpr std::array<std::string_view, check_kind_count> names = {
    "Accessibility permission flag",
    "Image-only PDF",
    "Tagged PDF",
    "Logical Reading Order",
    "Primary language",
    "Title",
    "Bookmarks",
    "Color contrast",
    "Tagged content",
    "Tagged annotations",
    "Tab order",
    "Character encoding",
    "Tagged multimedia",
    "Screen flicker",
    "Scripts",
    "Timed responses",
    "Navigation links",
    "Tagged form fields",
    "Field descriptions",
    "Figures alternate text",
    "Nested alternate text",
    "Associated with content",
    "Hides annotation",
    "Other elements alternate text",
    "Rows",
    "TH and TD",
    "Headers",
    "Regularity",
    "Summary",
    "List items",
    "Lbl and LBody",
    "Appropriate nesting",
};

}  // namespace

std::optional<CheckKind> check_kind(std::uint8_t value) {
  if (value >= check_kind_count) return std::nullopt;
  return static_cast<CheckKind>(value);
}

std::string_view check_name(CheckKind kind) {
  const auto index = static_cast<std::uint8_t>(kind);
  return index < check_kind_count ? names[index] : std::string_view();
}

}  // namespace quill::a11y
