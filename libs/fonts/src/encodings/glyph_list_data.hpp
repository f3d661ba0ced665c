// The built-in glyph-name list: the Latin glyph names of PDF's standard
// encodings plus nbspace and sfthyphen, sorted by name bytes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quill::fonts {

struct GlyphListEntry {
  std::string_view name;
  char32_t value;
};

inline constexpr std::size_t glyph_list_size = 231;
extern const std::array<GlyphListEntry, glyph_list_size> GLYPH_LIST;

// The value the list gives one glyph name (exact comparison).
std::optional<char32_t> glyph_list_value(std::string_view name);

}  // namespace quill::fonts
