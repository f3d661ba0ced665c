#pragma once
// The names the settings text gives the record's small enumerations, by
// their numbers; shared by the writer and the reader.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quill::ui::settings::names {

inline constexpr std::array<std::string_view, 3> kThemes{"System", "Light", "Dark"};
inline constexpr std::array<std::string_view, 3> kScrollSpeeds{"slow", "normal", "fast"};
inline constexpr std::array<std::string_view, 3> kAnimationEffects{"system", "on", "off"};
inline constexpr std::array<std::string_view, 5> kModes{"all", "read", "edit", "convert", "sign"};
inline constexpr std::array<std::string_view, 4> kUnits{"inches", "millimetres", "centimetres", "points"};
inline constexpr std::array<std::string_view, 11> kPanels{"Comments", "Bookmarks",  "Pages",         "Fields",
                                                          "Layers",   "Attachments", "Signatures", "Accessibility",
                                                          "Tags",     "Search",      "Compare"};
inline constexpr std::array<std::string_view, 5> kColumns{"name", "pages", "size", "modified", "warnings"};
// By (two pages, continuous): no/no, no/yes, yes/no, yes/yes.
inline constexpr std::array<std::string_view, 4> kLayouts{"single", "continuous", "two-page", "two-up"};
inline constexpr std::array<std::string_view, 21> kPapers{
    "US Letter", "US Legal", "Tabloid", "A3", "A4", "A5", "A6", "ARCH A (9 x 12 in)", "ARCH B (12 x 18 in)",
    "ARCH C (18 x 24 in)", "ARCH D (24 x 36 in)", "ARCH E1 (30 x 42 in)", "ARCH E (36 x 48 in)",
    "ANSI C (17 x 22 in)", "ANSI D (22 x 34 in)", "ANSI E (34 x 44 in)", "A2", "A1", "A0",
    "4 x 6 in label (101.6 x 152.4 mm)", "US #10 Envelope (4.125 x 9.5 in)"};

template <std::size_t N>
std::string_view name_of(const std::array<std::string_view, N>& table, std::size_t index) {
  return index < N ? table[index] : table[0];
}

template <std::size_t N>
std::optional<std::size_t> index_of(const std::array<std::string_view, N>& table, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (table[i] == name) return i;
  return std::nullopt;
}

}  // namespace quill::ui::settings::names
