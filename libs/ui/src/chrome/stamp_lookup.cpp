#include "ui/chrome/stamp_lookup.hpp"

namespace quill::ui::stamps {

namespace {

// Dynamic stamps, then sign-here, then the standard business stamps.
constexpr std::array<std::uint8_t, 22> kSearchOrder{17, 18, 19, 20, 21, 12, 13, 14, 15, 16, 0,
                                                    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11};

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::uint8_t> find_stamp_by_name(std::string_view name) {
  for (const std::uint8_t number : kSearchOrder) {
    std::string_view stamp = kBuiltinStampNames[number];
    while (stamp.starts_with("BF")) stamp.remove_prefix(2);
    if (stamp.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < stamp.size(); ++i) same = fold(stamp[i]) == fold(name[i]);
    if (same) return number;
  }
  return std::nullopt;
}

}  // namespace quill::ui::stamps
