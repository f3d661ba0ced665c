#include "fonts/font_coverage.hpp"

#include "programs/sfnt.hpp"
#include "utf8.hpp"

namespace quill::fonts {

bool font_file_covers_text(std::span<const std::uint8_t> font_file, std::string_view text) {
  if (!sfnt::has_sfnt_version(font_file)) return false;
  std::optional<sfnt::CharMap> map;
  if (auto font = sfnt::Font::open(font_file)) {
    if (auto cmap = font->table("cmap"); cmap && cmap->size() >= 4) map = font->unicode_map();
  }
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = utf8::next(text, pos);
    if (c == U'\n' || c == U'\r') continue;
    if (!map || sfnt::map_char(*map, c) == 0) return false;
  }
  return true;
}

}  // namespace quill::fonts
